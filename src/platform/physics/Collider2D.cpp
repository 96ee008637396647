/*
 * Keeps a collider's shape and material and passes changes on to the `PhysicsBody` that owns it.
 * `Awake` attaches the collider to its object's body; from then on the enable, disable and destroy
 * hooks update `live` and notify that body. Material setters write to the Box2D fixture at once,
 * while size setters only mark the body's shapes dirty. Without an owner or fixture, the new
 * values are simply held in the collider's own fields.
 */
#include "platform/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

Collider2D::Collider2D(Shape s, ColliderDef d) : shape(s), def(d) {}

void Collider2D::Awake() {
    PhysicsBody& body = gameObject->GetScene().GetSystem<PhysicsWorld>().BodyFor(*gameObject);
    body.AttachCollider(*this);
}

// `live` changes before the call, so whatever `Refresh` reads of this collider is already its new
// state.
void Collider2D::OnEnable() {
    live = true;
    if (owner != nullptr) owner->Refresh();
}

void Collider2D::OnDisable() {
    live = false;
    if (owner != nullptr) owner->Refresh();
}

void Collider2D::OnDestroy() {
    live = false;
    if (owner != nullptr) owner->DetachCollider(*this);
}

// With no owning body to ask, the object's own components are searched instead.
Rigidbody2D* Collider2D::AttachedRigidbody() const {
    if (owner != nullptr) return owner->GetRigidbody();
    return gameObject != nullptr ? gameObject->GetComponent<Rigidbody2D>() : nullptr;
}

bool Collider2D::IsSimulated() const {
    return fixture != nullptr && owner != nullptr && owner->InWorld();
}

Bounds2D Collider2D::Bounds() const {
    if (gameObject == nullptr) return {};
    const Vec3 scale = gameObject->LossyScale();
    const Vec2 centre = gameObject->TransformPoint(Vec3{def.offset}).XY();
    if (shape == Shape::Circle) {
        // Absolute values keep a mirrored object's box from turning inside out: radius 0.5 at
        // scale (2, -3) gives 1.5.
        const float r = radius * std::max(std::abs(scale.x), std::abs(scale.y));
        return {centre - Vec2{r, r}, centre + Vec2{r, r}};
    }
    const float hx = size.x * std::abs(scale.x) * 0.5f;
    const float hy = size.y * std::abs(scale.y) * 0.5f;
    const float radians = gameObject->Rotation() * kPi / 180.0f;
    const float c = std::abs(std::cos(radians));
    const float s = std::abs(std::sin(radians));
    // Half extents of the upright box around the turned one: a 2 by 1 box at 90 degrees has hx 1,
    // hy 0.5, c about 0 and s 1, so it covers 0.5 by 1 each way from the centre.
    const Vec2 extent{c * hx + s * hy, s * hx + c * hy};
    return {centre - extent, centre + extent};
}

void Collider2D::SetFriction(float friction) {
    if (!std::isfinite(friction)) {
        CheckSize(false, "non-finite friction refused by Collider2D::SetFriction");
        return;
    }
    def.friction = friction;
    if (fixture == nullptr) return;
    fixture->SetFriction(friction);
    // Contacts mix the two materials when they begin; mix again for those already touching.
    for (b2ContactEdge* e = fixture->GetBody()->GetContactList(); e != nullptr; e = e->next) {
        // The list holds the contacts of the whole body, so those of its other fixtures are passed
        // over.
        if (e->contact->GetFixtureA() == fixture || e->contact->GetFixtureB() == fixture)
            e->contact->ResetFriction();
    }
}

void Collider2D::SetBounciness(float bounciness) {
    if (!std::isfinite(bounciness)) {
        CheckSize(false, "non-finite bounciness refused by Collider2D::SetBounciness");
        return;
    }
    def.bounciness = bounciness;
    if (fixture == nullptr) return;
    fixture->SetRestitution(bounciness);
    // A contact stores its mixed restitution, so one that already exists would keep the old value
    // without this.
    for (b2ContactEdge* e = fixture->GetBody()->GetContactList(); e != nullptr; e = e->next) {
        if (e->contact->GetFixtureA() == fixture || e->contact->GetFixtureB() == fixture) {
            e->contact->ResetRestitution();
        }
    }
}

void Collider2D::ShapeChanged() {
    if (owner != nullptr) owner->MarkShapesDirty();
}

// Without an object there is no scene to report through, so the message goes to stderr and the
// assert stops builds that have asserts on; elsewhere the caller just gets false.
bool Collider2D::CheckSize(bool ok, const char* what) const {
    if (ok) return true;
    if (gameObject != nullptr) {
        gameObject->GetScene().GetSystem<PhysicsWorld>().RefuseNonFinite(what);
    } else {
        std::fprintf(stderr, "physics: %s\n", what);
        assert(false && "a non-finite value reached the physics layer (see the message above)");
    }
    return false;
}

namespace {
// Infinity would pass the comparison alone, hence the finite test.
bool PositiveFinite(float v) {
    return std::isfinite(v) && v > 0.0f;
}
}  // namespace

BoxCollider2D::BoxCollider2D(Vec2 localSize, ColliderDef d) : Collider2D(Shape::Box, d) {
    // Set first so that a refused argument still leaves a usable box: (0, 2) ends as 1 by 1.
    size = {1.0f, 1.0f};
    SetSize(localSize);
}

void BoxCollider2D::SetSize(Vec2 localSize) {
    if (!CheckSize(
            PositiveFinite(localSize.x) && PositiveFinite(localSize.y),
            "BoxCollider2D::SetSize needs a finite width and height above zero; the size stays as it was")) {
        return;
    }
    size = localSize;
    ShapeChanged();
}

CircleCollider2D::CircleCollider2D(float localRadius, ColliderDef d) : Collider2D(Shape::Circle, d) {
    // The fallback that stays when `SetRadius` refuses the argument.
    radius = 0.5f;
    SetRadius(localRadius);
}

void CircleCollider2D::SetRadius(float localRadius) {
    if (!CheckSize(
            PositiveFinite(localRadius),
            "CircleCollider2D::SetRadius needs a finite radius above zero; the radius stays as it was")) {
        return;
    }
    radius = localRadius;
    ShapeChanged();
}
