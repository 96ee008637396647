// Steps N bouncing balls inside four walls around a static box, once through the physics layer
// (with a component on every object receiving every contact report) and once through raw
// Box2D on the same bodies, interleaved in one run, and prints per N:
//   circles=N raw_us=... layer_us=... ratio=... allocs_per_step=...
// (median microseconds per step; heap allocations per layer step after warm-up).
// As in the game, balls pass through each other and collide with the walls and the box.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "AllocCounter.h"
#include "BenchUtil.h"
#include "platform/Engine.h"
#include "platform/physics/Physics2D.h"

namespace {

constexpr float kRadius = 0.15f;
constexpr float kBounciness = 0.9f;
constexpr float kFriction = 0.4f;
constexpr float kSpeed = 8.0f;
constexpr float kHalfWidth = 2.8125f;  // the play field: 5.625 by 10
constexpr float kHalfHeight = 5.0f;
constexpr float kWallThickness = 0.2f;
constexpr float kBoxSize = 1.5f;
constexpr float kStep = Clock::kFixedStep;
constexpr int kBallLayer = 8;
// Box2D lets two fixtures touch only if each one's mask holds the other's category. Balls get mask
// 0x0001 and category 0x0002, so ball against ball gives 0 and is dropped, while walls keep the
// default mask of all bits and still meet balls.
constexpr uint16 kWallBits = 0x0001;
constexpr uint16 kBallBits = 0x0002;
constexpr int kWarmupSteps = 50;
constexpr int kRounds = 30;
constexpr int kStepsPerRound = 10;

struct BallStart {
    Vec2 position;
    Vec2 velocity;
};

// `size` is the full width and height, so code that hands it to Box2D has to halve it.
struct Block {
    Vec2 centre;
    Vec2 size;
};

// The four walls lie outside the play field with their inner faces on its edge: the floor is
// centred at y = -5.1 and 0.2 thick, so it spans -5.2 to -5.0. Lengths include both wall
// thicknesses (6.025 by 10.4), which closes the corners. The last block is the box in the middle.
std::vector<Block> Blocks() {
    const float w = kHalfWidth * 2 + kWallThickness * 2;
    const float h = kHalfHeight * 2 + kWallThickness * 2;
    const float t = kWallThickness;
    return {{{0, -kHalfHeight - t / 2}, {w, t}},
            {{0, kHalfHeight + t / 2}, {w, t}},
            {{-kHalfWidth - t / 2, 0}, {t, h}},
            {{kHalfWidth + t / 2, 0}, {t, h}},
            {{0, 0}, {kBoxSize, kBoxSize}}};
}

// The seed depends only on `n`, so a given size starts from the same draws on each run. Balls may
// overlap one another, which is harmless because they do not collide.
std::vector<BallStart> Starts(int n) {
    std::mt19937 rng(1234u + static_cast<unsigned>(n));
    std::uniform_real_distribution<float> x(-kHalfWidth + kRadius, kHalfWidth - kRadius);
    std::uniform_real_distribution<float> y(-kHalfHeight + kRadius, kHalfHeight - kRadius);
    std::uniform_real_distribution<float> angle(0.0f, 2 * kPi);
    std::vector<BallStart> out;
    while (static_cast<int>(out.size()) < n) {
        const Vec2 p{x(rng), y(rng)};
        // Draws again when the ball would touch the box. The limit is 0.75 + 0.15 = 0.9 on both
        // axes: (0.5, 0.8) is rejected, (0.5, 1.0) is kept.
        if (std::abs(p.x) < kBoxSize / 2 + kRadius && std::abs(p.y) < kBoxSize / 2 + kRadius) continue;
        const float a = angle(rng);
        // Only the direction is random; every ball starts at speed 8.
        out.push_back({p, {std::cos(a) * kSpeed, std::sin(a) * kSpeed}});
    }
    return out;
}

// The same bodies straight on Box2D, with no listener.
struct RawWorld {
    b2World world{b2Vec2(0.0f, -9.81f)};

    explicit RawWorld(const std::vector<BallStart>& starts) {
        for (const Block& block : Blocks()) {
            // A default body definition is static, so the blocks never move.
            b2BodyDef bd;
            bd.position.Set(block.centre.x, block.centre.y);
            b2Body* body = world.CreateBody(&bd);
            b2PolygonShape shape;
            shape.SetAsBox(block.size.x / 2, block.size.y / 2);
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.friction = kFriction;
            fd.density = 1.0f;
            fd.filter.categoryBits = kWallBits;
            body->CreateFixture(&fd);
        }
        for (const BallStart& s : starts) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.fixedRotation = true;
            bd.position.Set(s.position.x, s.position.y);
            bd.linearVelocity.Set(s.velocity.x, s.velocity.y);
            b2Body* body = world.CreateBody(&bd);
            b2CircleShape shape;
            shape.m_radius = kRadius;
            b2FixtureDef fd;
            fd.shape = &shape;
            fd.friction = kFriction;
            fd.restitution = kBounciness;
            fd.density = 1.0f;
            fd.filter.categoryBits = kBallBits;
            fd.filter.maskBits = kWallBits;
            body->CreateFixture(&fd);
            // At density 1 a ball of radius 0.15 would weigh about 0.07, so the mass is set to 1
            // to match the layer's balls. This has to follow CreateFixture, which recomputes the
            // mass from density. Reading the data first keeps the centre as it was.
            b2MassData md;
            body->GetMassData(&md);
            md.mass = 1.0f;
            body->SetMassData(&md);
        }
    }
    void Step() { world.Step(kStep, PhysicsWorld::kVelocityIterations, PhysicsWorld::kPositionIterations); }
};

// Receives every report, as the game's balls, box and walls do.
struct ReportCounter final : Component {
    // Points at the total in LayerWorld, which all the counters share, so that object must stay in
    // place while its scene runs.
    long long* count;
    explicit ReportCounter(long long& c) : count(&c) {}
    void OnCollisionEnter2D(const Collision2D&) override { ++*count; }
    void OnCollisionStay2D(const Collision2D&) override { ++*count; }
    void OnCollisionExit2D(const Collision2D&) override { ++*count; }
    void OnTriggerEnter2D(Collider2D&) override { ++*count; }
    void OnTriggerExit2D(Collider2D&) override { ++*count; }
};

struct LayerWorld {
    // Must be declared before `world`, whose initialiser takes a reference out of this engine's
    // current scene.
    Engine engine;
    PhysicsWorld& world = engine.CurrentScene().GetSystem<PhysicsWorld>();
    long long reports = 0;

    explicit LayerWorld(const std::vector<BallStart>& starts) {
        Scene& scene = engine.CurrentScene();
        // The layer's counterpart of the raw balls' mask: without it balls would hit each other
        // here only, and the two timings would cover different work.
        world.SetLayersCollide(kBallLayer, kBallLayer, false);
        for (const Block& block : Blocks()) {
            GameObject& o = scene.CreateObject("block");
            o.SetPosition(block.centre);
            o.AddComponent<BoxCollider2D>(block.size, ColliderDef{.friction = kFriction});
            o.AddComponent<ReportCounter>(reports);
        }
        for (const BallStart& s : starts) {
            GameObject& o = scene.CreateObject("ball");
            o.layer = kBallLayer;
            o.SetPosition(s.position);
            auto* rb = o.AddComponent<Rigidbody2D>(BodyDef{.mass = 1.0f});
            o.AddComponent<CircleCollider2D>(kRadius,
                                             ColliderDef{.friction = kFriction, .bounciness = kBounciness});
            o.AddComponent<ReportCounter>(reports);
            rb->SetVelocity(s.velocity);
        }
    }
    // Steps the physics system directly instead of running a whole engine frame, so the timing
    // leaves out the rest of the frame. The clock is marked as being in a fixed step just for the
    // call.
    void Step() {
        engine.GetClock().SetInFixedStep(true);
        world.FixedStep(kStep);
        engine.GetClock().SetInFixedStep(false);
    }
};

// Takes one sample per step. The elapsed time is worked out before push_back runs, so storing a
// sample is not part of it.
template <class World>
void TimeSteps(World& w, int steps, std::vector<double>& out) {
    for (int i = 0; i < steps; ++i) {
        const double t0 = bench::NowUs();
        w.Step();
        out.push_back(bench::NowUs() - t0);
    }
}

void Run(int n) {
    const std::vector<BallStart> starts = Starts(n);
    RawWorld raw(starts);
    LayerWorld layer(starts);
    std::vector<double> rawUs;
    std::vector<double> layerUs;
    // Room for all 300 samples up front. TimeSteps appends to `layerUs` while allocations are
    // being counted, so a growing vector would show up as allocations of the layer.
    rawUs.reserve(kRounds * kStepsPerRound);
    layerUs.reserve(kRounds * kStepsPerRound);
    for (int i = 0; i < kWarmupSteps; ++i) {
        raw.Step();
        layer.Step();
    }
    long long allocs = 0;
    // Short alternating batches spread any drift in machine speed over both worlds, and keep them
    // at the same number of steps after each round.
    for (int r = 0; r < kRounds; ++r) {
        TimeSteps(raw, kStepsPerRound, rawUs);
        // Read after the raw batch, so only allocations made during the layer's steps are counted.
        const long long before = bench::allocations.load();
        TimeSteps(layer, kStepsPerRound, layerUs);
        allocs += bench::allocations.load() - before;
    }
    const double rawMedian = bench::Median(rawUs);
    const double layerMedian = bench::Median(layerUs);
    const int steps = kRounds * kStepsPerRound;
    std::printf("circles=%d raw_us=%.1f layer_us=%.1f ratio=%.3f allocs_per_step=%.2f\n", n, rawMedian,
                layerMedian, layerMedian / rawMedian, static_cast<double>(allocs) / steps);
    std::fflush(stdout);
    // With no reports the layer's time would not include delivering them, and the ratio would
    // mislead. The count includes the warm-up, and this only warns: the exit status stays 0.
    if (layer.reports == 0) std::fprintf(stderr, "bench_physics: no contact reports were delivered\n");
}

}  // namespace

int main() {
    for (int n : {100, 500, 1000}) Run(n);
    return 0;
}
