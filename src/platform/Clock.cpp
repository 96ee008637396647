/*
 * Turns each real frame into game time and then into whole physics steps. `BeginFrame` must run
 * first, as it fills the accumulator that `TakeFixedSteps` empties. The `Time` functions forward
 * to the current engine's clock, so they need an engine.
 */
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"

void Clock::BeginFrame(double realDelta) {
    if (!std::isfinite(realDelta) || realDelta < 0.0) realDelta = 0.0;
    const double clamped = std::min(realDelta, static_cast<double>(kMaxRealDelta));
    ++frameCount;
    this->realDelta = realDelta;
    realTime += realDelta;
    unscaledDeltaTime = static_cast<float>(clamped);
    // A time scale of 0 stops game time and physics, while the unscaled and real times run on.
    deltaTime = static_cast<float>(clamped * timeScale);
    time += deltaTime;
    fixedAccumulator += deltaTime;
}

void Clock::SetTimeScale(float scale) {
    timeScale = (std::isfinite(scale) && scale > 0.0f) ? scale : 0.0f;
}

int Clock::TakeFixedSteps() {
    // A small tolerance so that 0.1 s of game time gives exactly 5 steps despite rounding.
    constexpr double kTolerance = 1e-7;
    int steps = 0;
    // A 0.25 s frame at scale 2 is clamped to 0.1 and adds 0.2: five steps use 0.1 and the rest is
    // discarded.
    while (fixedAccumulator + kTolerance >= kFixedStep && steps < kMaxStepsPerFrame) {
        fixedAccumulator -= kFixedStep;
        ++steps;
    }
    if (fixedAccumulator + kTolerance >= kFixedStep) fixedAccumulator = 0.0;  // drop a stall's surplus
    // The tolerance can take a step slightly early, leaving a tiny negative remainder that would
    // make `StepFraction` negative.
    if (fixedAccumulator < 0.0) fixedAccumulator = 0.0;
    return steps;
}

namespace Time {
float deltaTime() {
    return Engine::Current().GetClock().DeltaTime();
}
float unscaledDeltaTime() {
    return Engine::Current().GetClock().UnscaledDeltaTime();
}
double time() {
    return Engine::Current().GetClock().Time();
}
double realtimeSinceStartup() {
    return Engine::Current().GetClock().RealTime();
}
float timeScale() {
    return Engine::Current().GetClock().TimeScale();
}
void SetTimeScale(float scale) {
    Engine::Current().SetTimeScale(scale);
}
unsigned long long frameCount() {
    return Engine::Current().GetClock().FrameCount();
}
}  // namespace Time
