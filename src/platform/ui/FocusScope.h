#pragma once

#include "platform/Component.h"

class Button;

/// Marks a screen whose buttons take keyboard and game-controller focus. Of the enabled
/// scopes that are shown, the one drawn on top holds the focus; each time a scope comes on top
/// or is enabled (its screen shown, or made the one that answers the keys) the focus goes to
/// the button it was asked to return to, else to its `defaultButton`, else to its first button
/// in reading order.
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

    /// The next time this scope takes the focus, it goes to `button` (a button of this scope,
    /// such as the one that opened the screen now above it) rather than to `defaultButton`;
    /// null forgets it. Used once. Compared only, never read: it may be gone by then.
    void ReturnFocusTo(const Button* button) { returnTo = button; }
    /// The button asked for by `ReturnFocusTo`, forgotten as it is taken.
    const Button* TakeReturnTo() {
        const Button* b = returnTo;
        returnTo = nullptr;
        return b;
    }

private:
    bool opened = true;
    const Button* returnTo = nullptr;
};
