// Cost of the engine's frame against the loop a programmer would write by hand: 1,000
// components with a per-frame step and 1,000 routines that wake within the run (most wait
// game seconds, from 0.05 s to 1 s, some the next frame, some the end of the frame), beside a
// plain loop over the same steps and 1,000 plain timers that fire and rearm on the same
// schedule.
#include <algorithm>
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
long long routineWakes = 0;

/// The wait of routine (and timer) `i`: 0 the next frame, -1 the end of the frame, else
/// game seconds.
double WaitOf(int i) {
    if (i % 10 == 0) return 0.0;
    if (i % 10 == 1) return -1.0;
    return 0.05 * static_cast<double>(1 + i % 20);
}

struct Spinner final : Component {
    float angle = 0.0f;
    void Update() override {
        angle += 0.5f;
        if (angle > 360.0f) angle -= 360.0f;
        sink += static_cast<long long>(angle);
    }
    Routine Wait(double wait) {
        for (;;) {
            if (wait == 0.0) {
                co_await NextFrame{};
            } else if (wait < 0.0) {
                co_await WaitForEndOfFrame{};
            } else {
                co_await WaitForSeconds{wait};
            }
            ++routineWakes;
        }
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
    for (int i = 0; i < kRoutines; ++i) {
        Spinner* s = spinners[static_cast<std::size_t>(i % kComponents)];
        s->StartRoutine("Wait", s->Wait(WaitOf(i)));
    }
    for (int i = 0; i < 120; ++i) engine.Frame(kDt);  // warm-up: first starts, list growth

    // The hand-written loop: the same virtual steps, and plain timers that fire and rearm on
    // the routines' schedule (the next-frame and end-of-frame ones every frame).
    std::vector<Component*> plain(spinners.begin(), spinners.end());
    std::vector<double> waits(kRoutines), timers(kRoutines);
    double plainTime = 0.0;
    for (int i = 0; i < kRoutines; ++i) {
        waits[static_cast<std::size_t>(i)] = std::max(WaitOf(i), 0.0);
        timers[static_cast<std::size_t>(i)] = waits[static_cast<std::size_t>(i)];
    }
    long long rawWakes = 0;
    auto rawFrame = [&] {
        plainTime += kDt;
        for (Component* c : plain) c->Update();
        for (std::size_t i = 0; i < timers.size(); ++i) {
            if (plainTime >= timers[i]) {
                timers[i] = plainTime + waits[i];
                ++rawWakes;
            }
        }
    };

    std::vector<double> frameUs, rawUs;
    long long allocs = 0;
    const long long wakesBefore = routineWakes;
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
    const double measured = static_cast<double>(kFrames) * kRounds;
    std::printf(
        "components=%d routines=%d frame_us=%.2f raw_us=%.2f ratio=%.2f allocs_per_frame=%.2f "
        "wakes_per_frame=%.1f raw_wakes_per_frame=%.1f\n",
        kComponents, kRoutines, frame, raw, raw > 0 ? frame / raw : 0.0,
        static_cast<double>(allocs) / measured, static_cast<double>(routineWakes - wakesBefore) / measured,
        static_cast<double>(rawWakes) / measured);
    return sink == 42 ? 1 : 0;  // keeps the work observable
}
