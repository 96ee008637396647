#pragma once

#include <string>

#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SpriteShape.h"
#include "platform/render/TextMesh.h"

/// Small builders shared by the play field's templates and scene.
namespace SceneKit {
/// A child of `parent` at a local position.
inline GameObject& Child(GameObject& parent, std::string name, Vec3 localPosition = {}) {
    GameObject& o = parent.GetScene().CreateObject(std::move(name), &parent);
    o.SetLocalPosition(localPosition);
    return o;
}

/// An object at the root at a world position.
inline GameObject& Root(Scene& scene, std::string name, Vec3 position = {}) {
    GameObject& o = scene.CreateObject(std::move(name));
    o.SetLocalPosition(position);
    return o;
}

inline SpriteRenderer& Sprite(GameObject& o, SpriteShape shape, Vec2 size, Color color, int order,
                              float roundness = 0.5f) {
    auto* s = o.AddComponent<SpriteRenderer>();
    s->shape = shape;
    s->size = size;
    s->color = color;
    s->sortingOrder = order;
    s->roundness = roundness;
    return *s;
}

inline TextMesh& WorldText(GameObject& o, float characterSize, Color color, int order, bool bold = true) {
    auto* t = o.AddComponent<TextMesh>();
    t->characterSize = characterSize;
    t->color = color;
    t->sortingOrder = order;
    t->bold = bold;
    t->outlineWidth = 0.03f;
    return *t;
}

/// A dynamic body that does not turn, for balls and power-ups.
inline Rigidbody2D& MovingBody(GameObject& o, float mass, float gravityScale, bool continuous) {
    BodyDef def;
    def.type = BodyType::Dynamic;
    def.mass = mass;
    def.gravityScale = gravityScale;
    def.fixedRotation = true;
    def.continuous = continuous;
    return *o.AddComponent<Rigidbody2D>(def);
}

/// A body moved by code (the paddles): the physics turns each move into a velocity.
inline Rigidbody2D& CodeMovedBody(GameObject& o) {
    BodyDef def;
    def.type = BodyType::Kinematic;
    def.mass = 0.0f;
    return *o.AddComponent<Rigidbody2D>(def);
}

inline ColliderDef Material(float bounciness, float friction = 0.0f, bool isTrigger = false) {
    ColliderDef d;
    d.bounciness = bounciness;
    d.friction = friction;
    d.isTrigger = isTrigger;
    return d;
}

inline BoxCollider2D& Box(GameObject& o, Vec2 size, ColliderDef def = {}) {
    return *o.AddComponent<BoxCollider2D>(size, def);
}

inline CircleCollider2D& Circle(GameObject& o, float radius, ColliderDef def = {}) {
    return *o.AddComponent<CircleCollider2D>(radius, def);
}
}  // namespace SceneKit
