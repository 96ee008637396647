#pragma once

#include "platform/Component.h"

/// The settings screen, above the menu: leads to help and the paddle selection; carries the
/// sound and music switches.
class Setting final : public Component {
public:
    void OnCloseClicked();
    void OnHelpClicked();
    void OnShopClicked();
};
