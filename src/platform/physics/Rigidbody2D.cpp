/*
 * Passes velocity, impulse, force and gravity calls on to the Box2D body that a PhysicsBody holds,
 * or keeps them in the component while that body is out of the world. Awake attaches the component
 * to its object's PhysicsBody; enabling and disabling only flip `live` and ask the owner to
 * refresh. Each setter rejects non-finite input before anything else, so neither the pending
 * values nor Box2D receive it.
 */
#include "platform/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
}  // namespace

Rigidbody2D::Rigidbody2D(BodyDef d) : def(d) {}

void Rigidbody2D::Awake() {
    PhysicsBody& body = gameObject->GetScene().GetSystem<PhysicsWorld>().BodyFor(*gameObject);
    body.AttachRigidbody(*this);
}

void Rigidbody2D::OnEnable() {
    live = true;
    if (owner != nullptr) owner->Refresh();
}

void Rigidbody2D::OnDisable() {
    live = false;
    if (owner != nullptr) owner->Refresh();
}

// `live` is cleared before detaching, so PhysicsBody already sees the component as out of use.
void Rigidbody2D::OnDestroy() {
    live = false;
    if (owner != nullptr) owner->DetachRigidbody(*this);
}

bool Rigidbody2D::InWorld() const {
    return owner != nullptr && owner->InWorld();
}

bool Rigidbody2D::IsSimulated() const {
    return InWorld();
}

// Reports through the object's PhysicsWorld; without an object the refusal is silent.
bool Rigidbody2D::Refuse(const char* what) const {
    if (gameObject != nullptr) gameObject->GetScene().GetSystem<PhysicsWorld>().RefuseNonFinite(what);
    return false;
}

Vec2 Rigidbody2D::Velocity() const {
    if (!InWorld()) return pendingVelocity;
    const b2Vec2 v = owner->Body().GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    if (!v.IsFinite()) {
        Refuse("non-finite velocity refused by Rigidbody2D::SetVelocity; the body keeps its velocity");
        return;
    }
    if (def.type == BodyType::Static) return;
    if (!InWorld()) {
        pendingVelocity = v;
        return;
    }
    owner->ForgetDrive();
    owner->Body().SetLinearVelocity(ToB2(v));
    // Box2D wakes a body by itself only for a non-zero velocity, so this covers setting zero.
    owner->Body().SetAwake(true);
}

void Rigidbody2D::AddImpulse(Vec2 impulse) {
    if (!impulse.IsFinite()) {
        Refuse("non-finite impulse refused by Rigidbody2D::AddImpulse; the body keeps its velocity");
        return;
    }
    if (def.type != BodyType::Dynamic) return;
    if (!InWorld()) {
        // An impulse of (6, 0) on mass 2 adds (3, 0). The check for Dynamic must come first, since
        // Mass() is 0 for other types.
        pendingVelocity += impulse / Mass();
        return;
    }
    owner->Body().ApplyLinearImpulseToCenter(ToB2(impulse), true);
}

void Rigidbody2D::AddForce(Vec2 force) {
    if (!force.IsFinite()) {
        Refuse("non-finite force refused by Rigidbody2D::AddForce; the body keeps its velocity");
        return;
    }
    if (def.type != BodyType::Dynamic) return;
    if (!InWorld()) {
        // Summed as a force, because the velocity it gives depends on the length of the step.
        pendingForce += force;
        return;
    }
    owner->Body().ApplyForceToCenter(ToB2(force), true);
}

float Rigidbody2D::Mass() const {
    if (def.type != BodyType::Dynamic) return 0.0f;
    if (owner != nullptr) return owner->Body().GetMass();
    // A mass of 0 leaves it to the colliders, which cannot be asked without an owner, so 1 kg
    // stands in.
    return def.mass > 0.0f ? def.mass : 1.0f;
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        Refuse("non-finite gravity scale refused by Rigidbody2D::SetGravityScale; it stays as it was");
        return;
    }
    def.gravityScale = scale;
    if (owner != nullptr) {
        owner->Body().SetGravityScale(scale);
        // A sleeping body would not feel the new scale until something else woke it.
        owner->Body().SetAwake(def.type != BodyType::Static);
    }
}

Vec2 Rigidbody2D::Position() const {
    if (owner == nullptr) return gameObject != nullptr ? gameObject->Position().XY() : Vec2{};
    const b2Vec2 p = owner->Body().GetPosition();
    return {p.x, p.y};
}
