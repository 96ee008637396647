#pragma once

#include "platform/Component.h"

/// Writes an `active` trace event each time the screen it sits on is activated or
/// deactivated. The screen manager puts one on every screen it knows.
class ScreenActivity final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};
