#pragma once

#include "platform/Component.h"

/// The question whether to leave the game, above the menu.
class QuitScreen final : public Component {
public:
    /// Ends the application.
    void YesClicked();
    void NoClicked();
};
