// The real game scene, headless at the default frame step (1/60 s) with N balls in play, against
// raw Box2D stepping the same bodies. Prints one line per N:
//   balls=N raw_step_us_p95=… frame_us_p50=… frame_us_p95=… ratio_p95=… allocs_per_frame=…
// raw_step_us: one b2World::Step of a copy of the game's world (same shapes, positions,
// velocities, masses and collision rules), taken once after the warm-up and stepped on across
// the rounds, as the game's own world is;
// frame_us: one whole frame of the game without drawing; ratio_p95 = frame_us_p95 /
// raw_step_us_p95; allocs_per_frame: heap allocations per measured frame.
// The play is held on level 1, where no balls are added and no power-ups are thrown (a boost
// ball thrown on later levels stays in play for good under a bridge that never goes, so the
// count of balls would creep up): the box's count is out of reach, the bridge keeps the balls
// in play, and the balls start scattered over the field at random speeds, so the scene keeps
// exactly N balls for the whole run. The paddle is parked beside the field.
// Then a real game: the autopilot plays from the menu with the input system and the UI, as a
// headless run does, and the heap allocations of its frames are counted (malloc and operator
// new, the libraries' own included, and the autopilot's choosing of its input, which stands
// for a player's finger, with them), without and then with every frame drawn at 540 × 960:
//   scene=game frames=… level=… allocs_per_frame=… allocs_per_frame_drawn=…
// (four decimals, so that a single allocation in the 7200 frames of either half shows)
#include <box2d/box2d.h>

#include <cstdio>
#include <vector>

#include "AllocCounter.h"
#include "BenchUtil.h"
#include "GameRig.h"
#include "content/GameContent.h"
#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/physics/Physics2D.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Paddle.h"
#include "screens/GameManager.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmupFrames = 360;
constexpr int kHeldLevel = 1;
constexpr float kPaddleParkedX = 20.0f;
constexpr int kRounds = 40;
constexpr int kFramesPerRound = 60;
constexpr int kRawSettleSteps = 2;  // a fresh copy builds its contacts first
constexpr int kRawStepsPerRound = 10;
constexpr int kUnreachableTarget = 1 << 30;

/// A raw Box2D world holding a copy of every body of the game's world.
std::unique_ptr<b2World> CopyWorld(PhysicsWorld& physics) {
    b2World& game = physics.Box2DWorld();
    auto raw = std::make_unique<b2World>(game.GetGravity());
    const auto& masks = physics.LayerMasks();
    for (b2Body* b = game.GetBodyList(); b != nullptr; b = b->GetNext()) {
        if (!b->IsEnabled()) continue;
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.gravityScale = b->GetGravityScale();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.awake = b->IsAwake();
        b2Body* copy = raw->CreateBody(&def);
        for (b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.isSensor = f->IsSensor();
            // The layer rules as Box2D's own filter bits (the play field's layers are below 16).
            const auto* collider = reinterpret_cast<const Collider2D*>(f->GetUserData().pointer);
            const int layer = collider->gameObject->layer;
            fd.filter.categoryBits = static_cast<uint16>(1u << layer);
            fd.filter.maskBits = static_cast<uint16>(masks[static_cast<std::size_t>(layer)] & 0xFFFFu);
            copy->CreateFixture(&fd);
        }
        b2MassData mass;
        b->GetMassData(&mass);
        copy->SetMassData(&mass);
    }
    return raw;
}

void Run(int balls) {
    KeyValueStore store;
    Engine engine;
    engine.SetStore(&store);
    store.SetInt(StoredKeys::kTut, 1);
    RegisterGameContent(engine);
    engine.LoadScene("Game");
    engine.Frame(kFrame);
    GameManager::instance->StartGamePlay(GameManager::instance->lastScreen);
    LevelPlayController& level = *LevelPlayController::instance;
    GamePlayController& game = *GamePlayController::instance;
    level.levelTarget = kUnreachableTarget;
    game.bridge->SetActive(true);
    level.level = kHeldLevel;
    level.paddle->gameObject->SetPosition({kPaddleParkedX, level.paddle->gameObject->Position().y, 0.0f});
    level.createBalls(balls - static_cast<int>(level.Balls().size()));
    level.SpawnBalls();
    // Released balls on level 1 drop from the spawn point; scatter them instead, as the pushes
    // of later levels would.
    Random::Seed(static_cast<std::uint64_t>(balls));
    for (GameObject* b : level.levelBalls) {
        b->SetPosition({Random::Range(-2.4f, 2.4f), Random::Range(-3.0f, 4.2f), 0.0f});
        if (auto* body = b->GetComponent<Rigidbody2D>()) {
            body->SetVelocity({Random::Range(-4.0f, 4.0f), Random::Range(-6.0f, 6.0f)});
        }
    }
    for (int i = 0; i < kWarmupFrames; ++i) engine.Frame(kFrame);

    PhysicsWorld& physics = engine.CurrentScene().GetSystem<PhysicsWorld>();
    std::vector<double> frameUs, rawUs;
    long long allocs = 0;
    std::unique_ptr<b2World> raw = CopyWorld(physics);
    for (int i = 0; i < kRawSettleSteps; ++i)
        raw->Step(Clock::kFixedStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations);
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kRawStepsPerRound; ++i) {
            const double t0 = bench::NowUs();
            raw->Step(Clock::kFixedStep, PhysicsWorld::kVelocityIterations,
                      PhysicsWorld::kPositionIterations);
            rawUs.push_back(bench::NowUs() - t0);
        }
        frameUs.reserve(frameUs.size() + kFramesPerRound);
        const long long before = bench::allocations.load();
        for (int i = 0; i < kFramesPerRound; ++i) {
            const double t0 = bench::NowUs();
            engine.Frame(kFrame);
            frameUs.push_back(bench::NowUs() - t0);
        }
        allocs += bench::allocations.load() - before;
    }
    int inPlay = 0;
    for (const GameObject* b : level.levelBalls) inPlay += b->ActiveInHierarchy() ? 1 : 0;
    const double raw95 = bench::Percentile(rawUs, 95);
    const double frame50 = bench::Percentile(frameUs, 50);
    const double frame95 = bench::Percentile(frameUs, 95);
    std::printf(
        "balls=%d raw_step_us_p95=%.1f frame_us_p50=%.1f frame_us_p95=%.1f ratio_p95=%.2f "
        "allocs_per_frame=%.2f\n",
        inPlay, raw95, frame50, frame95, raw95 > 0 ? frame95 / raw95 : 0.0,
        static_cast<double>(allocs) / (static_cast<double>(kRounds) * kFramesPerRound));
    std::fflush(stdout);
}

constexpr int kGameWarmupFrames = 60 * 60;  // a minute of play: first levels, textures, pools
constexpr int kGameFrames = 60 * 120;

/// Heap allocations per frame of `frames` frames of the rig's game, drawn or not, the
/// autopilot's choosing of its input included.
double AllocationsPerFrame(bench::GameRig& rig, int frames, bool draw) {
    long long counted = 0;
    for (int i = 0; i < frames; ++i) {
        const long long before = bench::allocations.load();
        rig.Steer();
        rig.Step();
        if (draw) rig.Draw();
        counted += bench::allocations.load() - before;
    }
    return static_cast<double>(counted) / frames;
}

void RealGame() {
    bench::GameRig rig({.width = 540, .height = 960, .seed = 3});
    for (int i = 0; i < kGameWarmupFrames; ++i) {
        rig.Frame();
        rig.Draw();
    }
    const double plain = AllocationsPerFrame(rig, kGameFrames, false);
    const double drawn = AllocationsPerFrame(rig, kGameFrames, true);
    std::printf("scene=game frames=%d level=%d allocs_per_frame=%.4f allocs_per_frame_drawn=%.4f\n",
                2 * kGameFrames, bench::GameRig::Level(), plain, drawn);
}
}  // namespace

int main() {
    for (int n : {100, 500, 1000}) Run(n);
    RealGame();
    return 0;
}
