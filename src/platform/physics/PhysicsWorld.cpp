#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <cassert>
#include <cstdio>

#include "platform/GameObject.h"
#include "platform/physics/ContactReports.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/replay/StateHash.h"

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
    GrowBroadPhase();
    world->SetContactListener(reports.get());
    world->SetContactFilter(reports.get());
    live.reserve(kReserveBodies);
    spareBodies.reserve(kReserveBodies);
}

void PhysicsWorld::GrowBroadPhase() {
    // Box2D grows its proxy tree and its pair list as play needs them, inside a step. Grown
    // here instead, in the empty world: one body of many overlapping fixtures, their pairs
    // found by a step of no time, then destroyed, last made first. The tree's free nodes then
    // come back in the order a new tree hands them out, so proxies are numbered (and contacts
    // made) as they would be without this.
    constexpr int kFixtures = 100;  // 199 tree nodes and 4950 pairs: more than a late game uses
    const b2BodyDef def;
    b2Body* body = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(1.0f, 1.0f);
    for (int i = 0; i < kFixtures; ++i) body->CreateFixture(&box, 0.0f);
    world->Step(0.0f, 1, 1);
    world->DestroyBody(body);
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
    if (auto it = bodies.find(&object); it != bodies.end()) return *it->second;
    if (!spareBodies.empty()) {
        BodyMap::node_type node = std::move(spareBodies.back());
        spareBodies.pop_back();
        node.key() = &object;
        node.mapped()->Bind(object);
        return *bodies.insert(std::move(node)).position->second;
    }
    return *bodies.emplace(&object, std::make_unique<PhysicsBody>(*this, object)).first->second;
}

void PhysicsWorld::PrepareBodies(std::size_t count) {
    if (spareBodies.size() >= count) return;
    // Room in Box2D's own blocks for that many more bodies: made and destroyed at once, last
    // first, with no fixture, they leave the world as it was and their blocks free for play.
    {
        std::vector<b2Body*> made(count - spareBodies.size());
        const b2BodyDef def;
        for (b2Body*& b : made) b = world->CreateBody(&def);
        for (auto b = made.rbegin(); b != made.rend(); ++b) world->DestroyBody(*b);
    }
    spareBodies.reserve(count);
    bodies.reserve(bodies.size() + count);
    // A map entry is made by putting it in a map: each one goes through a map of its own,
    // bound for a moment to a stand-in object, and comes out unbound.
    GameObject* const standIn = nullptr;
    while (spareBodies.size() < count) {
        BodyMap one;
        auto placed = one.emplace(standIn, std::unique_ptr<PhysicsBody>(new PhysicsBody(*this)));
        (void)placed;
        spareBodies.push_back(one.extract(one.begin()));
    }
}

void PhysicsWorld::Release(PhysicsBody& body) {
    BodyMap::node_type node = bodies.extract(&body.Object());
    if (node.empty()) return;
    node.mapped()->Unbind();
    spareBodies.push_back(std::move(node));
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

void PhysicsWorld::PoseForDrawing(float fraction) {
    for (PhysicsBody* body : live) body->PoseForDrawing(fraction);
}

void PhysicsWorld::UndoDrawingPoses() {
    // Backwards, so that a posed parent gets its place back after its children.
    for (std::size_t i = live.size(); i-- > 0;) live[i]->UndoDrawingPose();
}

void PhysicsWorld::HashBodies(StateHash& hash) const {
    hash.Int(stepCount);
    hash.Int(static_cast<std::int64_t>(live.size()));
    for (const PhysicsBody* p : live) {
        const b2Body& b = p->Body();
        const b2Vec2 at = b.GetPosition();
        const b2Vec2 v = b.GetLinearVelocity();
        hash.Float(at.x);
        hash.Float(at.y);
        hash.Float(b.GetAngle());
        hash.Float(v.x);
        hash.Float(v.y);
        hash.Float(b.GetAngularVelocity());
        hash.Int(b.IsAwake() ? 1 : 0);
    }
}

void PhysicsWorld::FixedStep(float dt) {
    if (!(dt > 0.0f)) return;
    // Backwards: a destroyed object's body leaves the list, and the one moved into its slot
    // has been synced already.
    for (std::size_t i = live.size(); i-- > 0;) live[i]->SyncFromObject(dt);
    for (PhysicsBody* body : live) body->NoteStepStart();

    reports->BeginStep();
    world->Step(dt, kVelocityIterations, kPositionIterations);
    reports->EndStep();

    for (PhysicsBody* body : live) body->WriteBack();
    reports->CollectStays(*world);
    ++stepCount;
    reports->Deliver();
}
