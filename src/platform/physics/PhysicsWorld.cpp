#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <cassert>
#include <cstdio>

#include "platform/GameObject.h"
#include "platform/physics/ContactReports.h"
#include "platform/physics/PhysicsBody.h"

namespace {
constexpr std::size_t kReserveBodies = 256;

bool LayerInRange(int layer) {
    return layer >= 0 && layer < PhysicsWorld::kLayerCount;
}
}  // namespace

PhysicsWorld::PhysicsWorld(Scene& s)
    : scene(&s),
      world(std::make_unique<b2World>(b2Vec2(kDefaultGravity.x, kDefaultGravity.y))),
      reports(std::make_unique<ContactReports>(*this)) {
    layerMasks.fill(~0u);
    world->SetContactListener(reports.get());
    world->SetContactFilter(reports.get());
    live.reserve(kReserveBodies);
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave first (the scene runs their destroy hooks before dropping its
    // systems); any still here must not reach a world that is gone.
    for (auto& entry : bodies) entry.second->DetachComponents();
    live.clear();
    bodies.clear();
    world->SetContactListener(nullptr);
    world->SetContactFilter(nullptr);
}

Vec2 PhysicsWorld::Gravity() const {
    const b2Vec2 g = world->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(Vec2 g) {
    if (!g.IsFinite()) {
        RefuseNonFinite(
            "non-finite gravity refused by PhysicsWorld::SetGravity; the gravity stays as it was");
        return;
    }
    world->SetGravity(b2Vec2(g.x, g.y));
}

void PhysicsWorld::SetLayersCollide(int layerA, int layerB, bool collide) {
    if (!LayerInRange(layerA) || !LayerInRange(layerB)) {
        std::fprintf(stderr, "PhysicsWorld::SetLayersCollide: layers %d and %d must be between 0 and %d\n",
                     layerA, layerB, kLayerCount - 1);
        assert(false && "PhysicsWorld::SetLayersCollide takes layers 0..31");
        return;
    }
    const auto a = static_cast<std::size_t>(layerA);
    const auto b = static_cast<std::size_t>(layerB);
    if (collide) {
        layerMasks[a] |= 1u << b;
        layerMasks[b] |= 1u << a;
    } else {
        layerMasks[a] &= ~(1u << b);
        layerMasks[b] &= ~(1u << a);
    }
    // Contacts already made are checked again at the next step.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) f->Refilter();
    }
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (!LayerInRange(layerA) || !LayerInRange(layerB)) return true;
    return ((layerMasks[static_cast<std::size_t>(layerA)] >> layerB) & 1u) != 0;
}

void PhysicsWorld::NonFiniteBodyFound(const std::string& objectName) {
    ++nonFiniteBodies;
    std::fprintf(stderr, "physics: non-finite body '%s' after a step; put back where it was, at rest\n",
                 objectName.c_str());
    assert(!assertOnRefusal &&
           "a body came out of a physics step with a non-finite value (see the message above)");
}

void PhysicsWorld::RefuseNonFinite(const char* what) {
    ++nonFiniteRefusals;
    // Box2D spreads a NaN to every body it touches; stop at the first one in debug builds.
    std::fprintf(stderr, "physics: %s\n", what);
    assert(!assertOnRefusal && "a non-finite value reached the physics layer (see the message above)");
}

PhysicsBody& PhysicsWorld::BodyFor(GameObject& object) {
    auto& slot = bodies[&object];
    if (!slot) slot = std::make_unique<PhysicsBody>(*this, object);
    return *slot;
}

void PhysicsWorld::Release(PhysicsBody& body) {
    bodies.erase(&body.Object());
}

void PhysicsWorld::BodyEntered(PhysicsBody& body) {
    body.liveIndex = live.size();
    live.push_back(&body);
}

void PhysicsWorld::BodyLeft(PhysicsBody& body) {
    const std::size_t i = body.liveIndex;
    if (i >= live.size() || live[i] != &body) return;
    live[i] = live.back();
    live[i]->liveIndex = i;
    live.pop_back();
}

void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0.0f)) return;
    // Backwards: a destroyed object's body leaves the list, and the one moved into its slot
    // has been synced already.
    for (std::size_t i = live.size(); i-- > 0;) live[i]->SyncFromObject(dt);

    reports->BeginStep();
    world->Step(dt, kVelocityIterations, kPositionIterations);
    reports->EndStep();

    for (PhysicsBody* body : live) body->WriteBack();
    reports->CollectStays(*world);
    ++stepCount;
    reports->Deliver();
}
