#pragma once

/// The game clock of one engine: game time (scaled by the time scale), real time, the
/// frame's deltas and the physics step.
class Clock {
public:
    static constexpr float kFixedStep = 0.02f;    ///< physics step in game seconds
    static constexpr float kMaxRealDelta = 0.1f;  ///< a longer real frame counts as this
    static constexpr int kMaxStepsPerFrame = 5;

    /// Starts a frame that took `realDelta` seconds of real time.
    void BeginFrame(double realDelta);

    float DeltaTime() const { return inFixedStep ? kFixedStep : deltaTime; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime; }
    /// The real seconds this frame was given, before the clamp (what a replay records).
    double RealDelta() const { return realDelta; }
    double Time() const { return time; }
    double RealTime() const { return realTime; }
    float TimeScale() const { return timeScale; }
    /// Sets the game time scale; negative or non-finite values count as 0.
    void SetTimeScale(float scale);
    unsigned long long FrameCount() const { return frameCount; }

    /// How many physics steps this frame owes, at most kMaxStepsPerFrame; a surplus from a
    /// stall is dropped.
    int TakeFixedSteps();
    /// How far game time has gone past the last physics step, as a share of a step (0 to 1):
    /// where between two steps a frame is drawn.
    float StepFraction() const {
        return static_cast<float>(fixedAccumulator / static_cast<double>(kFixedStep));
    }
    /// Game seconds waiting for the next physics step (a replay's checkpoints hash it).
    double FixedAccumulator() const { return fixedAccumulator; }
    void SetInFixedStep(bool on) { inFixedStep = on; }

private:
    double time = 0.0;
    double realTime = 0.0;
    double realDelta = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    double fixedAccumulator = 0.0;
    unsigned long long frameCount = 0;
    bool inFixedStep = false;
};

/// Reads the clock of the current engine (see `Engine::Current`).
namespace Time {
float deltaTime();
float unscaledDeltaTime();
double time();
double realtimeSinceStartup();
float timeScale();
void SetTimeScale(float scale);
unsigned long long frameCount();
}  // namespace Time
