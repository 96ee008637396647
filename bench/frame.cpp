// Cost of the engine's frame against the loop a programmer would write by hand: 1,000
// components with a per-frame step and 1,000 routines waiting in game time, beside a plain
// loop over the same steps and 1,000 plain timers.
#include <cstdio>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "BenchUtil.h"
#include "platform/Engine.h"

namespace {
constexpr int kComponents = 1000;
constexpr int kRoutines = 1000;
constexpr int kFrames = 2000;
constexpr int kRounds = 15;
constexpr double kDt = 1.0 / 60.0;

long long sink = 0;

struct Spinner final : Component {
    float angle = 0.0f;
    void Update() override {
        angle += 0.5f;
        if (angle > 360.0f) angle -= 360.0f;
        sink += static_cast<long long>(angle);
    }
    Routine Wait() {
        for (;;) co_await WaitForSeconds{3600.0};
    }
};
}  // namespace

int main() {
    Engine engine;
    Scene& scene = engine.CurrentScene();
    std::vector<Spinner*> spinners;
    for (int i = 0; i < kComponents; ++i) {
        spinners.push_back(scene.CreateObject("spinner").AddComponent<Spinner>());
    }
    for (int i = 0; i < kRoutines; ++i) spinners[static_cast<std::size_t>(i % kComponents)]->StartRoutine("Wait", spinners[static_cast<std::size_t>(i % kComponents)]->Wait());
    for (int i = 0; i < 120; ++i) engine.Frame(kDt);  // warm-up: first starts, list growth

    // The hand-written loop: the same virtual steps and plain timers.
    std::vector<Component*> plain(spinners.begin(), spinners.end());
    std::vector<double> timers(kRoutines, 3600.0);
    double plainTime = 0.0;
    auto rawFrame = [&] {
        plainTime += kDt;
        for (Component* c : plain) c->Update();
        int due = 0;
        for (double t : timers) due += plainTime >= t ? 1 : 0;
        sink += due;
    };

    std::vector<double> frameUs, rawUs;
    long long allocs = 0;
    for (int round = 0; round < kRounds; ++round) {
        const long long before = bench::allocations.load();
        double t0 = bench::NowUs();
        for (int i = 0; i < kFrames; ++i) engine.Frame(kDt);
        frameUs.push_back((bench::NowUs() - t0) / kFrames);
        allocs += bench::allocations.load() - before;

        t0 = bench::NowUs();
        for (int i = 0; i < kFrames; ++i) rawFrame();
        rawUs.push_back((bench::NowUs() - t0) / kFrames);
    }
    const double frame = bench::Median(frameUs);
    const double raw = bench::Median(rawUs);
    std::printf("components=%d routines=%d frame_us=%.2f raw_us=%.2f ratio=%.2f allocs_per_frame=%.2f\n", kComponents,
                kRoutines, frame, raw, raw > 0 ? frame / raw : 0.0,
                static_cast<double>(allocs) / (static_cast<double>(kFrames) * kRounds));
    return sink == 42 ? 1 : 0;  // keeps the work observable
}
