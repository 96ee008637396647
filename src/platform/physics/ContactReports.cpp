#include "platform/physics/ContactReports.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
constexpr std::size_t kReserveReports = 1024;

// Box2D 2.4 only reads user data through a non-const fixture.
Collider2D& ColliderOf(const b2Fixture& f) {
    return *reinterpret_cast<Collider2D*>(const_cast<b2Fixture&>(f).GetUserData().pointer);
}

Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

Vec2 ContactPoint(const b2Contact& contact) {
    b2WorldManifold wm;
    contact.GetWorldManifold(&wm);
    const int count = contact.GetManifold()->pointCount;
    if (count == 1) return FromB2(wm.points[0]);
    if (count == 2) return FromB2(0.5f * (wm.points[0] + wm.points[1]));
    const b2Vec2 a = contact.GetFixtureA()->GetBody()->GetPosition();
    const b2Vec2 b = contact.GetFixtureB()->GetBody()->GetPosition();
    return FromB2(0.5f * (a + b));
}
}  // namespace

ContactReports::ContactReports(PhysicsWorld& w) : world(&w) {
    reports.reserve(kReserveReports);
    begunNow.reserve(kReserveReports);
}

bool ContactReports::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    // Called for every pair of overlapping bounds Box2D finds, so it reads only the fixtures.
    const unsigned short la = fixtureA->GetFilterData().categoryBits;
    const unsigned short lb = fixtureB->GetFilterData().categoryBits;
    if (la == kAnyLayer || lb == kAnyLayer) return true;
    return ((world->LayerMasks()[la] >> lb) & 1u) != 0;
}

void ContactReports::BeginContact(b2Contact* contact) {
    if (recording) Record(*contact, true);
}

void ContactReports::EndContact(b2Contact* contact) {
    if (recording) Record(*contact, false);
}

void ContactReports::Record(const b2Contact& contact, bool begins) {
    const b2Fixture& fa = *contact.GetFixtureA();
    const b2Fixture& fb = *contact.GetFixtureB();
    Collider2D& a = ColliderOf(fa);
    Collider2D& b = ColliderOf(fb);
    const bool trigger = fa.IsSensor() || fb.IsSensor();
    Report r{&a, &b, a.epoch, b.epoch, {}, {}, Kind::Enter};
    if (trigger) {
        r.kind = begins ? Kind::TriggerEnter : Kind::TriggerExit;
    } else {
        r.kind = begins ? Kind::Enter : Kind::Exit;
        // At a begin Box2D has not solved the contact yet: this is the velocity they met with.
        r.relativeVelocity = FromB2(fa.GetBody()->GetLinearVelocity() - fb.GetBody()->GetLinearVelocity());
        r.point = ContactPoint(contact);
        if (begins) begunNow.push_back(&contact);
    }
    reports.push_back(r);
}

void ContactReports::CollectStays(b2World& w) {
    std::sort(begunNow.begin(), begunNow.end());
    for (const b2Contact* c = w.GetContactList(); c != nullptr; c = c->GetNext()) {
        if (!c->IsTouching()) continue;
        const b2Fixture& fa = *c->GetFixtureA();
        const b2Fixture& fb = *c->GetFixtureB();
        if (fa.IsSensor() || fb.IsSensor()) continue;
        const b2Body& ba = *fa.GetBody();
        const b2Body& bb = *fb.GetBody();
        if (!begunNow.empty() && std::binary_search(begunNow.begin(), begunNow.end(), c)) continue;
        Collider2D& a = ColliderOf(fa);
        Collider2D& b = ColliderOf(fb);
        reports.push_back(Report{&a, &b, a.epoch, b.epoch, ContactPoint(*c),
                                 FromB2(ba.GetLinearVelocity() - bb.GetLinearVelocity()), Kind::Stay});
    }
    begunNow.clear();
}

bool ContactReports::InPlay(const Collider2D& c, unsigned epoch) {
    return c.fixture != nullptr && c.epoch == epoch && c.owner != nullptr && c.owner->InWorld() &&
           !c.gameObject->IsDestroyed();
}

void ContactReports::Deliver() {
    // Handlers cannot add reports (nothing is recorded outside a step), so indexes stay valid.
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const Report& r = reports[i];
        switch (r.kind) {
            case Kind::Enter:
                DeliverCollision(r, &Component::OnCollisionEnter2D);
                break;
            case Kind::Stay:
                DeliverCollision(r, &Component::OnCollisionStay2D);
                break;
            case Kind::Exit:
                DeliverCollision(r, &Component::OnCollisionExit2D);
                break;
            case Kind::TriggerEnter:
                DeliverTrigger(r, &Component::OnTriggerEnter2D);
                break;
            case Kind::TriggerExit:
                DeliverTrigger(r, &Component::OnTriggerExit2D);
                break;
        }
    }
    reports.clear();
}

// A report is delivered when both colliders are still in play as its delivery begins. Both
// sides then hear of it, each while it stays in play itself: a bullet that removes itself on
// striking the box does not keep the box from hearing of the strike, whichever side Box2D
// named first. Later reports about an object that left play are dropped.
template <class Call>
void ContactReports::DeliverToBothSides(const Report& r, const Call& call) {
    if (!InPlay(*r.a, r.epochA) || !InPlay(*r.b, r.epochB)) return;
    for (int side = 0; side < 2; ++side) {
        Collider2D& own = side == 0 ? *r.a : *r.b;
        Collider2D& other = side == 0 ? *r.b : *r.a;
        const unsigned ownEpoch = side == 0 ? r.epochA : r.epochB;
        const Vec2 relativeVelocity = side == 0 ? r.relativeVelocity : r.relativeVelocity * -1.0f;
        GameObject& receiver = *own.gameObject;
        // By index: a handler may add components.
        for (std::size_t k = 0; k < receiver.Components().size() && InPlay(own, ownEpoch); ++k) {
            Component& c = *receiver.Components()[k];
            if (c.IsActiveAndEnabled()) call(c, own, other, relativeVelocity);
        }
    }
}

void ContactReports::DeliverCollision(const Report& r, CollisionHook hook) {
    DeliverToBothSides(r, [&](Component& c, Collider2D& own, Collider2D& other, Vec2 relativeVelocity) {
        const Collision2D col{other.gameObject,          &other,  &own,
                              other.AttachedRigidbody(), r.point, relativeVelocity};
        (c.*hook)(col);
    });
}

void ContactReports::DeliverTrigger(const Report& r, TriggerHook hook) {
    DeliverToBothSides(r, [&](Component& c, Collider2D&, Collider2D& other, Vec2) { (c.*hook)(other); });
}
