#pragma once

#include <string>

#include "platform/GameObject.h"
#include "platform/Math.h"

class Collider2D;
class Rigidbody2D;

/// One side's view of a contact, handed to `OnCollisionEnter2D`, `OnCollisionStay2D` and
/// `OnCollisionExit2D` after the physics step that found it. Valid for the duration of the call.
struct Collision2D {
    /// The other object.
    GameObject* gameObject = nullptr;
    /// The other object's collider.
    Collider2D* collider = nullptr;
    /// The receiving object's own collider.
    Collider2D* otherCollider = nullptr;
    /// The other object's rigid body; null for a static collider.
    Rigidbody2D* rigidbody = nullptr;
    /// A point of the contact in world units; for an exit, midway between the two bodies.
    Vec2 point;
    /// The receiver's velocity minus the other's: for an enter, as they met, before the step
    /// resolved the contact; for a stay, at the end of the step; for an exit, as they parted.
    Vec2 relativeVelocity;

    /// The other object's tag.
    const std::string& tag() const { return gameObject->tag; }
};
