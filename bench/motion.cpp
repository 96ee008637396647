// Whether moving balls move in every drawn frame: a real game played by the autopilot to a late
// level, then frames run at 60 Hz (physics steps at 50 Hz) and drawn into a 540 × 960 software
// picture. For each frame and each ball in motion (faster than half a unit a second, and moved
// by the simulation over the last two frames), the place it is drawn at is compared with the
// place it was drawn at in the frame before. Prints
//   renderer=software size=540x960 scene=late level=… frames=… moving_ball_frames=…
//   still_frames_pct=… still_frames_pct_steps_only=…
// still_frames_pct: the share of frames in which some moving ball is drawn exactly where it was
// the frame before, with the drawing between steps the game does; still_frames_pct_steps_only:
// the same were balls drawn where the last step left them.
//   bench_motion [SEED]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "BenchUtil.h"
#include "GameRig.h"
#include "platform/Scene.h"
#include "platform/physics/Physics2D.h"
#include "playfield/Ball.h"

namespace {
constexpr int kLateLevel = 25;
constexpr long kMaxFramesToLate = 60L * 60 * 60;
constexpr int kFrames = 1800;
constexpr float kMoving = 0.5f;  // world units a second: slower counts as at rest

struct Counts {
    int frames = 0;  // frames with a moving ball drawn in both this frame and the last
    int still = 0;   // of those, frames where one was drawn where it was
};
}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 7;
    bench::GameRig rig({.width = 540, .height = 960, .seed = seed});
    if (rig.Video() == nullptr || !rig.PlayUntilLevel(kLateLevel, kMaxFramesToLate)) {
        std::fprintf(stderr, "bench_motion: seed %llu reached no level %d\n",
                     static_cast<unsigned long long>(seed), kLateLevel);
        return 1;
    }
    Scene& scene = rig.GetEngine().CurrentScene();
    PhysicsWorld& physics = scene.GetSystem<PhysicsWorld>();
    // Where each ball was drawn the frame before, with and without the drawing between steps.
    std::map<const Ball*, Vec2> lastPosed, lastStepped, lastAll, twoBack;
    Counts posed, stepped;
    int movingBallFrames = 0;
    for (int i = 0; i < kFrames; ++i) {
        rig.Frame();
        rig.Draw();
        const float fraction = rig.GetEngine().GetClock().StepFraction();
        std::map<const Ball*, Vec2> nowStepped, nowPosed, nowAll;
        for (Ball* ball : scene.FindComponents<Ball>(false)) {
            auto* rb = ball->gameObject->GetComponent<Rigidbody2D>();
            if (rb == nullptr) continue;
            const Vec2 v = rb->Velocity();
            if (std::sqrt(v.x * v.x + v.y * v.y) < kMoving) continue;
            const Vec3 p = ball->gameObject->Position();
            nowAll[ball] = {p.x, p.y};
            // In motion: the simulation moved it over the last two frames (which hold a step).
            const auto before = twoBack.find(ball);
            if (before != twoBack.end() && before->second.x == p.x && before->second.y == p.y) continue;
            nowStepped[ball] = {p.x, p.y};
        }
        // The places the drawing gives them, by the same call the video makes as it draws.
        physics.PoseForDrawing(fraction);
        for (auto& [ball, at] : nowStepped) {
            const Vec3 p = ball->gameObject->Position();
            nowPosed[ball] = {p.x, p.y};
        }
        physics.UndoDrawingPoses();
        auto count = [](const std::map<const Ball*, Vec2>& now, const std::map<const Ball*, Vec2>& last,
                        Counts& c) {
            bool any = false, still = false;
            for (const auto& [ball, at] : now) {
                const auto before = last.find(ball);
                if (before == last.end()) continue;
                any = true;
                still = still || (before->second.x == at.x && before->second.y == at.y);
            }
            c.frames += any ? 1 : 0;
            c.still += still ? 1 : 0;
        };
        count(nowPosed, lastPosed, posed);
        count(nowStepped, lastStepped, stepped);
        movingBallFrames += nowStepped.empty() ? 0 : 1;
        lastPosed = std::move(nowPosed);
        lastStepped = std::move(nowStepped);
        twoBack = std::move(lastAll);
        lastAll = std::move(nowAll);
    }
    auto pct = [](const Counts& c) { return c.frames > 0 ? 100.0 * c.still / c.frames : 0.0; };
    std::printf(
        "renderer=software size=540x960 scene=late level=%d frames=%d moving_ball_frames=%d "
        "still_frames_pct=%.1f "
        "still_frames_pct_steps_only=%.1f\n",
        bench::GameRig::Level(), kFrames, movingBallFrames, pct(posed), pct(stepped));
    return 0;
}
