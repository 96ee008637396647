#pragma once

#include "platform/Component.h"

/// The help screen, opened from the settings screen.
class HelpScreen final : public Component {
public:
    void OnClose();
};
