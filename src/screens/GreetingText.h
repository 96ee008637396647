#pragma once

#include "platform/Component.h"

/// Sits on the level flow's greeting label; hides it again when bound to do so.
class GreetingText final : public Component {
public:
    static constexpr const char* kDeactivate = "Deactivate";

    GreetingText();
    /// Deactivates its own object.
    void Deactivate();
};
