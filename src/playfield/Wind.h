#pragma once

#include "platform/Component.h"

/// A trigger area that pushes every body entering it along the body's own up axis, and pushes
/// it harder as it leaves. The force acts for one physics step.
class Wind final : public Component {
public:
    static constexpr float kEnterForce = 0.5f;
    static constexpr float kExitForce = 2.0f;

    void OnTriggerEnter2D(Collider2D& other) override;
    void OnTriggerExit2D(Collider2D& other) override;

private:
    static void Push(Collider2D& other, float force);
};
