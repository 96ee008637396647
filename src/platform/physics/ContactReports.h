#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "platform/Math.h"

class Collider2D;
class Component;
class PhysicsWorld;
struct Collision2D;

/// Inside the physics layer: records what Box2D reports during a step (Box2D's callbacks
/// forbid changing the world, so they only record), adds the step's resting contacts, and
/// delivers it all to the components' contact handlers once the step is over. Also decides
/// from the layer table which colliders may touch.
class ContactReports final : public b2ContactListener, public b2ContactFilter {
public:
    explicit ContactReports(PhysicsWorld& world);

    /// Records Box2D's callbacks until `EndStep`; outside a step (bodies and fixtures removed
    /// by the layer) they are ignored, since what left play gets no report.
    void BeginStep() { recording = true; }
    void EndStep() { recording = false; }
    /// Adds a stay report for every contact still touching after the step that did not begin
    /// in it (resting bodies that Box2D put to sleep included).
    void CollectStays(b2World& world);
    /// Hands every report of the step to the components and forgets them.
    void Deliver();

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

private:
    enum class Kind : std::uint8_t { Enter, Stay, Exit, TriggerEnter, TriggerExit };
    struct Report {
        Collider2D* a;
        Collider2D* b;
        unsigned epochA;
        unsigned epochB;
        Vec2 point;
        Vec2 relativeVelocity;  // a's minus b's
        Kind kind;
    };
    using CollisionHook = void (Component::*)(const Collision2D&);
    using TriggerHook = void (Component::*)(Collider2D&);

    /// True when the collider's fixture is in the world, it has not left play since the report
    /// was recorded, and its object is not being destroyed.
    static bool InPlay(const Collider2D& c, unsigned epoch);
    void Record(const b2Contact& contact, bool begins);
    template <class Call>
    void DeliverToBothSides(const Report& r, const Call& call);
    void DeliverCollision(const Report& r, CollisionHook hook);
    void DeliverTrigger(const Report& r, TriggerHook hook);

    PhysicsWorld* world;
    std::vector<Report> reports;             // this step's, in the order found
    std::vector<const b2Contact*> begunNow;  // contacts that began in this step
    bool recording = false;
};
