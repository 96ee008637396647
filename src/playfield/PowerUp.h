#pragma once

#include "platform/Component.h"
#include "playfield/PowerUpKinds.h"

class Rigidbody2D;

/// A power-up thrown into the play field. It bounces off the box, the walls and the bricks;
/// caught by a paddle it gives its power, and any other contact breaks it without effect.
/// Either way it bursts and leaves play, staying in the level flow's pool.
class PowerUp final : public Component {
public:
    /// The random push of a throw: x in [-kPushX, kPushX], y in [kPushMinY, kPushMaxY].
    static constexpr float kPushX = 0.455f;
    static constexpr float kPushMinY = 0.3f;
    static constexpr float kPushMaxY = 1.0f;
    /// Above this x scale of the catching paddle the expander widens; at or below it resets.
    static constexpr float kExpanderResetScale = 0.6f;
    static constexpr float kExpanderFactor = 1.2f;

    /// What a catch gives (its template's row of `PowerUpKinds::kAll`); none for a missile.
    Power power = Power::None;

    void Start() override;
    void OnEnable() override;
    void OnCollisionEnter2D(const Collision2D& col) override;

private:
    void Push();
    void GivePowerToPAddle(const Collision2D& col);

    Rigidbody2D* rb = nullptr;
};
