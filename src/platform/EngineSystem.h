#pragma once

class Engine;

/// A piece of the engine that takes part in the frame: input, physics, the UI's event
/// handling, drawing, audio. The engine calls each hook at its place in the frame:
/// ReadInput (1), FixedStep per physics step (2), PreUpdate before component updates (3),
/// Draw (5), EndFrame after end-of-frame routines (6).
class EngineSystem {
public:
    EngineSystem() = default;
    EngineSystem(const EngineSystem&) = delete;
    EngineSystem& operator=(const EngineSystem&) = delete;
    virtual ~EngineSystem() = default;

    virtual void ReadInput() {}
    /// One physics step of `dt` game seconds.
    virtual void FixedStep(float /*dt*/) {}
    virtual void PreUpdate() {}
    virtual void Draw() {}
    virtual void EndFrame() {}
    /// Called once by `Engine::AddSystem`, when the engine holds the system.
    virtual void OnAdded(Engine& /*engine*/) {}
    /// Called on every system once the engine is ending, before the first is destroyed. A
    /// system whose end waits (on a device's thread) starts that here and returns true: it is
    /// then destroyed after the others, its wait running while they end.
    virtual bool BeginShutdown() { return false; }
};
