#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/physics/Bounds2D.h"

class PhysicsBody;
class Rigidbody2D;
class b2Fixture;

/// The material and placement of a collider; passed to the collider constructors.
struct ColliderDef {
    /// Centre relative to the object, in the object's local units (scaled with it).
    Vec2 offset{};
    float friction = 0.4f;
    /// Restitution: 0 does not bounce, 1 leaves with the speed it came in with.
    float bounciness = 0.0f;
    /// A trigger area: reports enter and leave and pushes nothing.
    bool isTrigger = false;
    /// Kilograms per square unit; only used when the body's mass is 0.
    float density = 1.0f;
};

/// A shape on a scene object that touches other colliders. It moves with the object's
/// `Rigidbody2D`; an object without one is static (walls, the box, trigger areas). Its size is
/// in local units and follows the object's world scale from the next physics step.
class Collider2D : public Component {
public:
    enum class Shape { Box, Circle };

    /// The world axis-aligned box the collider covers now, from the object's transform.
    Bounds2D Bounds() const;
    bool IsTrigger() const { return def.isTrigger; }
    Shape GetShape() const { return shape; }
    const ColliderDef& Def() const { return def; }
    float Friction() const { return def.friction; }
    void SetFriction(float friction);
    float Bounciness() const { return def.bounciness; }
    void SetBounciness(float bounciness);
    /// The object's rigid body, or null for a static collider.
    Rigidbody2D* AttachedRigidbody() const;
    /// True while the collider takes part in the physics steps.
    bool IsSimulated() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider2D(Shape s, ColliderDef d);
    /// Rebuilds the shape from the next step on.
    void ShapeChanged();
    /// Counts and refuses a bad size; false when `ok` is false.
    bool CheckSize(bool ok, const char* what) const;

    Vec2 size;            // box: full width and height, local units
    float radius = 0.0f;  // circle: local units

private:
    friend class PhysicsBody;
    friend class ContactReports;

    Shape shape;
    ColliderDef def;
    PhysicsBody* owner = nullptr;
    b2Fixture* fixture = nullptr;
    unsigned epoch = 0;  // grows each time the collider leaves play; stale reports are dropped
    bool live = false;   // OnEnable ran, OnDisable has not
};

/// A box collider, axis-aligned in the object's own frame.
class BoxCollider2D final : public Collider2D {
public:
    explicit BoxCollider2D(Vec2 localSize = {1.0f, 1.0f}, ColliderDef d = {});
    /// Full width and height in local units, before the object's scale.
    Vec2 Size() const { return size; }
    /// A size that is not finite or not above zero is refused.
    void SetSize(Vec2 localSize);
};

/// A circle collider. Its radius is scaled by the larger of the object's world x and y scale.
class CircleCollider2D final : public Collider2D {
public:
    explicit CircleCollider2D(float localRadius = 0.5f, ColliderDef d = {});
    /// Local units, before the object's scale.
    float Radius() const { return radius; }
    /// A radius that is not finite or not above zero is refused.
    void SetRadius(float localRadius);
};
