#include "platform/physics/PhysicsBody.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace {
// Objects hold their rotation in degrees and Box2D works in radians: multiply going in, divide
// coming out.
constexpr float kDegToRad = kPi / 180.0f;
// Box2D cannot take a zero-sized shape (its mass and normals would divide by zero), so a
// collider scaled down to nothing keeps this much.
constexpr float kMinExtent = 0.001f;

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}

b2BodyType ToB2(BodyType t) {
    switch (t) {
        case BodyType::Dynamic:
            return b2_dynamicBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
    }
    return b2_staticBody;
}

// Brings a turn into -pi..pi, so a drive takes the short way round: from 350 to 10 degrees the
// difference is -340, which becomes +20.
float WrapAngle(float radians) {
    return std::remainder(radians, 2.0f * kPi);
}

}  // namespace

// Layers 0 to 31 pass unchanged; -1 or 32, for example, becomes kAnyLayer.
unsigned short LayerCode(int layer) {
    return layer >= 0 && layer < PhysicsWorld::kLayerCount ? static_cast<unsigned short>(layer) : kAnyLayer;
}

// Folds the versions from the object up to its root into one number. The multiplication makes the
// place in the chain count, and the added 1 lets a parent at version 0 still change the result: a
// lone object at version 0 gives 1, under such a parent it gives the multiplier plus 1. Overflow
// simply wraps, as the type is unsigned.
unsigned HierarchyVersion(const GameObject& object) {
    unsigned h = 0;
    for (const GameObject* o = &object; o != nullptr; o = o->Parent())
        h = h * 0x9E3779B1u + o->TransformVersion() + 1u;
    return h;
}

PhysicsBody::PhysicsBody(PhysicsWorld& w, GameObject& o) : world(&w), object(&o) {
    Bind(o);
}

PhysicsBody::~PhysicsBody() {
    // The pointer is null while the body waits unbound. Otherwise the Box2D world must still exist
    // here, and destroying the body takes its fixtures along.
    if (body != nullptr) world->Box2DWorld().DestroyBody(body);
}

// Overwrites the body pointer without destroying what it held, so call it only on a new or unbound
// body.
void PhysicsBody::Bind(GameObject& o) {
    // Every field as a new body has it (see the header's initial values); the list of
    // colliders keeps its storage.
    object = &o;
    liveIndex = 0;
    rigidbody = nullptr;
    colliders.clear();
    inWorld = false;
    shapesDirty = true;
    driven = false;
    seenVersion = 0;
    filterLayer = 0;
    syncedPos = Vec2{};
    syncedAngle = 0.0f;
    syncedScale = Vec3{1.0f, 1.0f, 1.0f};
    b2BodyDef bd;
    bd.type = b2_staticBody;
    // A disabled body has no place in the broad phase, so fixtures can be added before EnterWorld
    // without touching anything.
    bd.enabled = false;
    bd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body = world->Box2DWorld().CreateBody(&bd);
}

// Leaves the components' own pointers alone: the detach methods have cleared those before they
// release the body. The object pointer stays until the next Bind.
void PhysicsBody::Unbind() {
    if (body != nullptr) world->Box2DWorld().DestroyBody(body);
    body = nullptr;
    colliders.clear();
    rigidbody = nullptr;
    inWorld = false;
}

void PhysicsBody::DetachComponents() {
    for (Collider2D* c : colliders) {
        // A component that outlives the world finds null here instead of a pointer to a freed body
        // or fixture.
        c->owner = nullptr;
        c->fixture = nullptr;
    }
    colliders.clear();
    if (rigidbody != nullptr) rigidbody->owner = nullptr;
    rigidbody = nullptr;
}

void PhysicsBody::AttachRigidbody(Rigidbody2D& rb) {
    rigidbody = &rb;
    rb.owner = this;
    ApplyDef();
}

void PhysicsBody::DetachRigidbody(Rigidbody2D& rb) {
    if (rigidbody != &rb) return;
    rb.owner = nullptr;
    rigidbody = nullptr;
    if (colliders.empty()) {
        // Must come before Release, or the world's live list would keep a body that is no longer
        // bound.
        if (inWorld) LeaveWorld();
        world->Release(*this);  // this body is unbound
        return;
    }
    if (!object->IsDestroyed()) {
        // Without a rigid body this turns the body static; Refresh then lets the remaining
        // colliders decide whether it stays in the world.
        ApplyDef();
        Refresh();
    }
}

void PhysicsBody::AttachCollider(Collider2D& c) {
    colliders.push_back(&c);
    c.owner = this;
}

void PhysicsBody::DetachCollider(Collider2D& c) {
    if (c.fixture != nullptr) DestroyFixture(c);
    colliders.erase(std::remove(colliders.begin(), colliders.end(), &c), colliders.end());
    c.owner = nullptr;
    if (colliders.empty() && rigidbody == nullptr) {
        if (inWorld) LeaveWorld();
        world->Release(*this);  // this body is unbound
        return;
    }
    // The colliders that remain may all be disabled, in which case the body has to leave the
    // world.
    Refresh();
}

bool PhysicsBody::WantsWorld() const {
    if (!object->ActiveInHierarchy() || object->IsDestroyed()) return false;
    // A rigid body decides alone: disabled, it takes live colliders out of the world with it;
    // enabled, it keeps the body in even with no collider.
    if (rigidbody != nullptr) return rigidbody->live;
    return std::any_of(colliders.begin(), colliders.end(), [](const Collider2D* c) { return c->live; });
}

// Fixtures come first, so a body about to enter has them ready for the layer and scale updates in
// EnterWorld. Calling this again with nothing changed does nothing.
void PhysicsBody::Refresh() {
    for (Collider2D* c : colliders) {
        if (c->live && c->fixture == nullptr) {
            CreateFixture(*c);
        } else if (!c->live && c->fixture != nullptr) {
            DestroyFixture(*c);
        }
    }
    const bool want = WantsWorld();
    if (want && !inWorld) {
        EnterWorld();
    } else if (!want && inWorld) {
        LeaveWorld();
    }
}

void PhysicsBody::ApplyDef() {
    if (rigidbody == nullptr) {
        if (body->GetType() != b2_staticBody) body->SetType(b2_staticBody);
        driven = false;
        return;
    }
    const BodyDef& d = rigidbody->def;
    const b2BodyType type = ToB2(d.type);
    if (body->GetType() != type) body->SetType(type);
    body->SetGravityScale(d.gravityScale);
    body->SetLinearDamping(d.linearDrag);
    body->SetFixedRotation(d.fixedRotation);
    body->SetBullet(d.continuous);
    // A flag left over from a kinematic body would make the next SyncFromObject zero the velocity
    // of a body that is now dynamic.
    if (type != b2_kinematicBody) driven = false;
    // Last, because changing the type or the fixed rotation makes Box2D recompute the mass from
    // the densities, losing the mass set in the definition.
    UpdateMass();
}

namespace {
// Writes the collider's scaled geometry into a shape that must already be of the matching class,
// since the casts are unchecked. The offset keeps the sign of the scale, so a mirrored object
// mirrors it, while extents use the absolute value: width 1 at scale -2 gives a half width of 1,
// and offset 0.5 becomes -1.
void FillShape(const Collider2D& c, Vec2 size, float radius, Vec3 scale, b2Shape& shape) {
    const Vec2 offset{c.Def().offset.x * scale.x, c.Def().offset.y * scale.y};
    if (c.GetShape() == Collider2D::Shape::Circle) {
        auto& circle = static_cast<b2CircleShape&>(shape);
        circle.m_p = ToB2(offset);
        // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 at scale (2, -3)
        // gives 1.5.
        circle.m_radius = std::max(radius * std::max(std::abs(scale.x), std::abs(scale.y)), kMinExtent);
        return;
    }
    auto& box = static_cast<b2PolygonShape&>(shape);
    const float hx = std::max(size.x * std::abs(scale.x) * 0.5f, kMinExtent);
    const float hy = std::max(size.y * std::abs(scale.y) * 0.5f, kMinExtent);
    box.SetAsBox(hx, hy, ToB2(offset), 0.0f);
}
}  // namespace

void PhysicsBody::CreateFixture(Collider2D& c) {
    b2CircleShape circle;
    b2PolygonShape box;
    b2Shape& shape = c.GetShape() == Collider2D::Shape::Circle ? static_cast<b2Shape&>(circle) : box;
    FillShape(c, c.size, c.radius, syncedScale, shape);
    b2FixtureDef fd;
    // Box2D clones the shape when the fixture is made, so pointing at a local is enough.
    fd.shape = &shape;
    fd.friction = c.def.friction;
    fd.restitution = c.def.bounciness;
    fd.density = c.def.density;
    fd.isSensor = c.def.isTrigger;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    // The filter reads the layer from the fixture itself: no lookup per candidate pair.
    fd.filter.categoryBits = LayerCode(filterLayer);
    c.fixture = body->CreateFixture(&fd);
    UpdateMass();
    // The fixture was built at the scale its siblings have. If the object's scale has changed
    // since, the flag makes the next sync or entry rebuild them together.
    if (!(object->LossyScale() == syncedScale)) shapesDirty = true;
}

void PhysicsBody::ApplyLayer() {
    // Stored even when there is no fixture yet, as CreateFixture reads the layer from here.
    filterLayer = object->layer;
    for (Collider2D* c : colliders) {
        if (c->fixture == nullptr) continue;
        b2Filter filter = c->fixture->GetFilterData();
        filter.categoryBits = LayerCode(filterLayer);
        c->fixture->SetFilterData(filter);  // contacts are checked again at the next step
    }
}

void PhysicsBody::DestroyFixture(Collider2D& c) {
    body->DestroyFixture(c.fixture);  // its contacts end here, outside a step: no reports
    c.fixture = nullptr;
    // Reports carry the epoch they were recorded at, so raising it marks those already recorded
    // for this collider as out of date.
    ++c.epoch;
    UpdateMass();
}

// Only the shapes change here; Box2D's broad phase keeps the old bounds until the body is enabled
// or SetTransform is called, which the callers see to.
void PhysicsBody::RebuildShapes(Vec3 worldScale) {
    syncedScale = worldScale;
    shapesDirty = false;
    for (Collider2D* c : colliders) {
        // Changed in place, so contacts go on touching instead of ending and beginning again.
        if (c->fixture != nullptr) FillShape(*c, c->size, c->radius, worldScale, *c->fixture->GetShape());
    }
    UpdateMass();
}

// Starts again from the densities, then scales to the mass in the definition. Inertia grows by the
// same ratio: mass 2 with inertia 4, set to mass 6, gets inertia 12. A mass that is zero, negative
// or NaN leaves the density result in force.
void PhysicsBody::UpdateMass() {
    if (body->GetType() != b2_dynamicBody) return;
    body->ResetMassData();
    if (rigidbody == nullptr || !(rigidbody->def.mass > 0.0f)) return;
    b2MassData md;
    body->GetMassData(&md);
    if (md.mass > 0.0f) md.I *= rigidbody->def.mass / md.mass;
    md.mass = rigidbody->def.mass;
    body->SetMassData(&md);
}

// Layer, shapes and transform are set while the body is still disabled, so enabling it puts the
// fixtures into the broad phase at their final place and size.
void PhysicsBody::EnterWorld() {
    if (object->layer != filterLayer) ApplyLayer();
    const Vec3 scale = object->LossyScale();
    if (!scale.IsFinite()) {
        world->RefuseNonFinite(
            "non-finite scale on an object entering the physics world; the collider keeps its old size");
    } else if (shapesDirty || !(scale == syncedScale)) {
        RebuildShapes(scale);
    }
    const Vec2 pos = object->Position().XY();
    const float angle = object->Rotation() * kDegToRad;
    if (pos.IsFinite() && std::isfinite(angle)) {
        body->SetTransform(ToB2(pos), angle);
    } else {
        world->RefuseNonFinite(
            "non-finite position on an object entering the physics world; its body stays where it was");
    }
    // Read back from the body rather than taken from the object, so they hold the true place even
    // when the position was refused.
    syncedPos = {body->GetPosition().x, body->GetPosition().y};
    syncedAngle = body->GetAngle();
    seenVersion = HierarchyVersion(*object);
    driven = false;

    body->SetEnabled(true);  // new contacts are found at the next step
    if (rigidbody != nullptr) {
        // Replaces whatever velocity the body had when it left. LeaveWorld clears the pending
        // values, so a body that left at speed comes back at rest unless a new velocity was stored
        // meanwhile.
        body->SetLinearVelocity(ToB2(rigidbody->pendingVelocity));
        body->SetAngularVelocity(0.0f);
        if (!(rigidbody->pendingForce == Vec2{}))
            body->ApplyForceToCenter(ToB2(rigidbody->pendingForce), true);
        rigidbody->pendingVelocity = {};
        rigidbody->pendingForce = {};
    }
    // The body may have been asleep when it left, and a zero velocity does not wake it; asleep, it
    // would hang in the air.
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    inWorld = true;
    world->BodyEntered(*this);
}

// Keeps the Box2D body and its fixtures for a return. BodyLeft fills the gap in the live list with
// its last entry, so a loop over that list that can get here must run backwards.
void PhysicsBody::LeaveWorld() {
    inWorld = false;
    body->SetEnabled(false);  // its contacts end here, outside a step: no reports
    for (Collider2D* c : colliders) ++c->epoch;
    if (rigidbody != nullptr) {
        rigidbody->pendingVelocity = {};
        rigidbody->pendingForce = {};
    }
    driven = false;
    world->BodyLeft(*this);
}

bool PhysicsBody::SyncFromObject(float dt) {
    if (object->IsDestroyed()) {
        LeaveWorld();
        return false;
    }
    if (object->layer != filterLayer) ApplyLayer();
    const unsigned version = HierarchyVersion(*object);
    // Size changes do not raise the transform version, hence the second test.
    if (version == seenVersion && !shapesDirty) {
        // The drive of an earlier step has done its work; left running, it would carry the body
        // past its target.
        if (driven) {
            body->SetLinearVelocity(b2Vec2_zero);
            body->SetAngularVelocity(0.0f);
            driven = false;
        }
        return true;
    }
    // Stored before the values are checked, so a refused value is reported once per change rather
    // than at each step.
    seenVersion = version;

    bool reshaped = false;
    const Vec3 scale = object->LossyScale();
    if (shapesDirty || !(scale == syncedScale)) {
        if (scale.IsFinite()) {
            RebuildShapes(scale);
            reshaped = true;
        } else {
            shapesDirty = false;
            world->RefuseNonFinite("non-finite scale on a physics object; its collider keeps its old size");
        }
    }

    const Vec2 pos = object->Position().XY();
    const float angle = object->Rotation() * kDegToRad;
    // The version also changes for a move in z alone, which is no move here. NaN compares unequal
    // to everything, so it counts as moved and reaches the refusal below.
    bool moved = !(pos == syncedPos) || angle != syncedAngle;
    if (moved && !(pos.IsFinite() && std::isfinite(angle))) {
        world->RefuseNonFinite("non-finite position set on a physics object; its body stays where it was");
        moved = false;
    }
    if (reshaped && !moved)
        body->SetTransform(body->GetPosition(), body->GetAngle());  // refreshes contact bounds
    const bool kinematic = body->GetType() == b2_kinematicBody;
    if (moved) {
        syncedPos = pos;
        syncedAngle = angle;
        const b2Vec2 offset = ToB2(pos) - body->GetPosition();
        // Box2D moves a body at most b2_maxTranslation per step: a longer move (a paddle put
        // back at its start) is a jump to the new place rather than a drive that stops short.
        if (kinematic && dt > 0.0f && offset.Length() < b2_maxTranslation) {
            // Reach the new place over this step, so what it strikes bounces off a moving body.
            if (reshaped) body->SetTransform(body->GetPosition(), body->GetAngle());
            const b2Vec2 from = body->GetPosition();
            // Distance over time: from x 0 to 0.5 with a dt of 0.02 gives 25 units per second.
            body->SetLinearVelocity(b2Vec2((pos.x - from.x) / dt, (pos.y - from.y) / dt));
            body->SetAngularVelocity(WrapAngle(angle - body->GetAngle()) / dt);
            driven = true;
            return true;
        }
        body->SetTransform(ToB2(pos), angle);
    }
    // SetTransform does not wake a body, so one asleep on a floor and moved into the air would
    // stay there.
    if (body->GetType() != b2_staticBody && (moved || reshaped)) body->SetAwake(true);
    // Reached when the version or a shape changed but the place did not, so the earlier drive has
    // to end here too.
    if (driven && !moved) {
        body->SetLinearVelocity(b2Vec2_zero);
        body->SetAngularVelocity(0.0f);
        driven = false;
    }
    return true;
}

void PhysicsBody::NoteStepStart() {
    const b2Vec2 p = body->GetPosition();
    stepStart = {p.x, p.y};
    stepMoved = false;
}

void PhysicsBody::PoseForDrawing(float fraction) {
    GameObject& o = *object;
    // Only an object that code has not moved since the step (its transform may have changed
    // otherwise: a ball grows as it appears).
    if (!stepMoved) return;
    const unsigned version = HierarchyVersion(o);
    if (version != seenVersion) {
        const Vec2 at = o.Position().XY();
        if (std::fabs(at.x - syncedPos.x) > 1e-4f || std::fabs(at.y - syncedPos.y) > 1e-4f) return;
    }
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    posedFrom = o.LocalPosition();
    posed = true;
    seenBeforePose = version == seenVersion;
    // The picture trails the simulation by less than one step.
    const Vec2 at{stepStart.x + (syncedPos.x - stepStart.x) * f,
                  stepStart.y + (syncedPos.y - stepStart.y) * f};
    o.SetPosition({at.x, at.y, o.Position().z});
}

void PhysicsBody::UndoDrawingPose() {
    if (!posed) return;
    posed = false;
    object->SetLocalPosition(posedFrom);
    // As it was: unchanged since the step stays unchanged; a change the step has not seen yet
    // (a new scale) is still seen by the next one.
    if (seenBeforePose) seenVersion = HierarchyVersion(*object);
}

void PhysicsBody::WriteBack() {
    if (body->GetType() == b2_staticBody || !body->IsAwake()) return;
    const b2Vec2 p = body->GetPosition();
    GameObject& o = *object;
    const b2Vec2 v = body->GetLinearVelocity();
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(v.x) || !std::isfinite(v.y) ||
        !std::isfinite(body->GetAngle())) {
        // Box2D would spread the value to everything this body touches: it is put back where
        // it was before the step, at rest, and the object keeps its last good place.
        body->SetTransform(b2Vec2(syncedPos.x, syncedPos.y), syncedAngle);
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
        world->NonFiniteBodyFound(o.name);
        return;
    }
    if (o.Parent() == nullptr) {
        o.SetLocalPosition({p.x, p.y, o.LocalPosition().z});
    } else {
        o.SetPosition({p.x, p.y, o.Position().z});
    }
    if (!body->IsFixedRotation()) {
        const float degrees = body->GetAngle() / kDegToRad;
        o.SetLocalRotation(o.Parent() == nullptr ? degrees : degrees - o.Parent()->Rotation());
        syncedAngle = body->GetAngle();
    }
    syncedPos = {p.x, p.y};
    seenVersion = HierarchyVersion(o);
    stepMoved = syncedPos.x != stepStart.x || syncedPos.y != stepStart.y;
}
