#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Math.h"

class b2World;
class ContactReports;
class GameObject;
class PhysicsBody;
class Scene;
class StateHash;

/// The 2D physics world of one scene, on Box2D. The frame loop calls `FixedStep` once per
/// physics step; each step first takes over what code changed on the objects (positions set by
/// code, scales, sizes), then steps Box2D, writes the bodies' positions back to their objects
/// and finally delivers the step's contact reports, so handlers may change anything. Obtained
/// through `scene.GetSystem<PhysicsWorld>()`.
class PhysicsWorld final : public EngineSystem {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;
    static constexpr Vec2 kDefaultGravity{0.0f, -9.81f};

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    Scene& GetScene() const { return *scene; }

    Vec2 Gravity() const;
    /// World units per second squared. A non-finite value is refused.
    void SetGravity(Vec2 g);

    /// Whether colliders on objects of `layerA` and `layerB` (`GameObject::layer`, 0..31) touch;
    /// all layers touch by default. Objects whose layer is out of that range touch everything.
    void SetLayersCollide(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    /// One physics step of `dt` seconds: sync from the objects, Box2D, write back, reports.
    void FixedStep(float dt) override;
    /// Drawing only: moving objects placed where they were `fraction` of the way through the
    /// last step (see Clock::StepFraction), and put back exactly after the frame is drawn; the
    /// simulation never sees the drawn places.
    void PoseForDrawing(float fraction);
    void UndoDrawingPoses();
    /// Steps taken since the world was made.
    long long StepCount() const { return stepCount; }

    /// Non-finite velocities, positions, impulses, forces and scales, and collider sizes that are
    /// not finite and above zero, refused so far.
    /// In debug builds each refusal also fails an assertion that names the value.
    int NonFiniteRefusals() const { return nonFiniteRefusals; }
    /// Counts a refused value and names it on stderr; called by the bodies and colliders.
    /// Fails an assertion in debug builds unless `SetAssertOnRefusal(false)`.
    void RefuseNonFinite(const char* what);
    /// Bodies that came out of a step with a position, angle or velocity that is not finite;
    /// each was put back where it was before that step, at rest.
    int NonFiniteBodies() const { return nonFiniteBodies; }
    /// Counts such a body and names it on stderr; asserts like a refusal.
    void NonFiniteBodyFound(const std::string& objectName);
    /// Lets a test of the refusals run on in a debug build.
    void SetAssertOnRefusal(bool on) { assertOnRefusal = on; }

    /// The Box2D world underneath, for benchmarks and diagnostics only: bodies made or
    /// changed through it bypass this layer's bookkeeping and reports.
    b2World& Box2DWorld() { return *world; }
    /// Bodies in the world now (objects active in the hierarchy with physics components).
    std::size_t SimulatedBodyCount() const { return live.size(); }
    /// Feeds every body in the world, in the world's order, into a replay's checkpoint: its
    /// position, angle, velocities and whether it is awake, and the steps taken.
    void HashBodies(StateHash& hash) const;

    // --- used by Rigidbody2D, Collider2D and PhysicsBody --------------------------------
    /// The physics side of `object`, made on first use.
    PhysicsBody& BodyFor(GameObject& object);
    /// Makes bodies ahead until `count` wait unbound, so objects that get physics later (copies
    /// built ahead and taken in play) take one instead of allocating. Makes no Box2D body.
    void PrepareBodies(std::size_t count);
    /// Forgets a body that no component uses any more (kept unbound for the next object).
    void Release(PhysicsBody& body);
    void BodyEntered(PhysicsBody& body);
    void BodyLeft(PhysicsBody& body);
    /// Bit `b` of entry `a`: layers a and b touch.
    const std::array<std::uint32_t, kLayerCount>& LayerMasks() const { return layerMasks; }

private:
    Scene* scene;
    void GrowBroadPhase();

    std::unique_ptr<b2World> world;
    std::unique_ptr<ContactReports> reports;
    using BodyMap = std::unordered_map<const GameObject*, std::unique_ptr<PhysicsBody>>;
    BodyMap bodies;
    // Released bodies with their map entries, bound again to the next objects that need one.
    std::vector<BodyMap::node_type> spareBodies;
    std::vector<PhysicsBody*> live;  // bodies in the world; each knows its index
    std::array<std::uint32_t, kLayerCount> layerMasks;
    long long stepCount = 0;
    int nonFiniteRefusals = 0;
    int nonFiniteBodies = 0;
    bool assertOnRefusal = true;
};
