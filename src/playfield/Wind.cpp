/*
 * Both trigger callbacks go through Push, which does nothing for an object without a rigid body.
 */
#include "playfield/Wind.h"

#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/TransformAxes.h"

void Wind::OnTriggerEnter2D(Collider2D& other) {
    Push(other, kEnterForce);
}

void Wind::OnTriggerExit2D(Collider2D& other) {
    // For an object rotated by 90 degrees, up is (-1, 0), so leaving adds about (-2, 0).
    Push(other, kExitForce);
}

void Wind::Push(Collider2D& other, float force) {
    GameObject* o = other.gameObject;
    auto* body = o->GetComponent<Rigidbody2D>();
    if (body == nullptr) return;
    // Along the pushed object's own up axis, not the wind area's.
    body->AddForce(TransformAxes::Up(*o).XY() * force);
}
