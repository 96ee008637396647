#pragma once

#include "platform/Component.h"

/// A shot of the paddle's gun: flies along its own up axis, hits the box for `damage` and
/// leaves play on any contact. After game over it neither hits nor vanishes.
class Bullet final : public Component {
public:
    /// Flight speed in world units per second of game time.
    static constexpr float kSpeed = 7.0f;

    /// Count taken off the box per hit.
    int damage = 1;

    void Update() override;
    void OnCollisionEnter2D(const Collision2D& col) override;

private:
    float speed = kSpeed;
};
