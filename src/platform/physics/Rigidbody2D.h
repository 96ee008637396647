#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

class PhysicsBody;

enum class BodyType {
    Dynamic,    ///< moved by gravity, forces and contacts
    Kinematic,  ///< moved by its velocity or by code; pushes dynamic bodies, is not pushed
    Static,     ///< does not move on its own
};

/// How a rigid body behaves; passed to the `Rigidbody2D` constructor.
struct BodyDef {
    BodyType type = BodyType::Dynamic;
    /// Multiplies the world's gravity for this body.
    float gravityScale = 1.0f;
    /// Mass in kilograms; 0 takes the mass from the colliders' density and area.
    float mass = 1.0f;
    /// Linear damping per second: 0 keeps the speed, larger values slow the body down.
    float linearDrag = 0.0f;
    /// Keeps the body from turning.
    bool fixedRotation = true;
    /// Continuous collision against other moving bodies, for small fast bodies (balls, bullets).
    bool continuous = false;
};

/// The rigid body of a scene object: its colliders move with it, gravity and contacts move it,
/// and its position is written back to the object after each physics step. It is in the world
/// while its object is active in the hierarchy and the component is enabled; values set while
/// it is out of the world are kept for when it comes back.
class Rigidbody2D final : public Component {
public:
    using BodyType = ::BodyType;
    using BodyDef = ::BodyDef;

    explicit Rigidbody2D(BodyDef def = {});

    /// World units per second.
    Vec2 Velocity() const;
    /// Replaces the velocity; takes effect in the next step. A non-finite value is refused.
    void SetVelocity(Vec2 v);
    /// An instant change of momentum (velocity += impulse / mass). Dynamic bodies only; a
    /// non-finite value is refused.
    void AddImpulse(Vec2 impulse);
    /// A force in newtons acting through the next physics step only (velocity change = force ×
    /// step ÷ mass). Dynamic bodies only; a non-finite value is refused.
    void AddForce(Vec2 force);

    /// Kilograms; 0 for kinematic and static bodies.
    float Mass() const;
    BodyType Type() const { return def.type; }
    float GravityScale() const { return def.gravityScale; }
    /// A non-finite value is refused.
    void SetGravityScale(float scale);
    const BodyDef& Def() const { return def; }
    /// True while the body takes part in the physics steps.
    bool IsSimulated() const;
    /// The body's own position in world units (the object's after each step).
    Vec2 Position() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsBody;

    bool InWorld() const;
    bool Refuse(const char* what) const;

    BodyDef def;
    PhysicsBody* owner = nullptr;
    bool live = false;  // OnEnable ran, OnDisable has not
    // Kept while out of the world and handed to the body when it comes back.
    Vec2 pendingVelocity;
    Vec2 pendingForce;
};
