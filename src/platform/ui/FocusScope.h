#pragma once

#include "platform/Component.h"

class Button;

/// Marks a screen whose buttons take keyboard and game-controller focus. Of the enabled
/// scopes that are shown, the one drawn on top holds the focus; each time a scope is enabled
/// (its screen shown, or made the one that answers the keys) the focus goes to its
/// `defaultButton`, or to its first button in reading order when that cannot take it.
class FocusScope final : public Component {
public:
    /// The screen's main button, focused when the scope opens.
    Button* defaultButton = nullptr;

    void OnEnable() override { opened = true; }
    void OnDisable() override;

    /// True once after each enable; the focus system takes it to start from the default.
    bool TakeOpened() {
        const bool was = opened;
        opened = false;
        return was;
    }

private:
    bool opened = true;
};
