#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/EngineSystem.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Template.h"

class Component;
class KeyValueStore;

/// Owns the current scene, the clock, the routines and delayed calls, the templates, the
/// backends and the engine-wide state (engine systems), and runs the frame:
/// 1 input, 2 fixed physics steps, 3 first starts and per-frame steps, 4 routines and delayed
/// calls whose wait is over, 5 drawing, 6 end-of-frame routines, 7 deferred destruction and
/// scene loads. The most recently constructed engine is the current one.
///
/// Shutting down destroys the scene (every component is disabled and destroyed), then the
/// systems, the last added first, so a system may still reach those added before it. When the
/// last engine goes, the random generator returns to its first state and trace sinks still
/// attached are dropped (a debug build names them), so nothing of one run reaches the next.
class Engine {
public:
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    /// The engine that `Time`, `Resources` and the class-level helpers talk to.
    static Engine& Current();
    static bool HasCurrent();

    /// Runs one frame that took `realDelta` seconds of real time.
    void Frame(double realDelta);

    Clock& GetClock() { return clock; }
    const Clock& GetClock() const { return clock; }
    TemplateRegistry& Templates() { return templates; }
    /// Sets the game time scale; traces `timescale` when the value changes.
    void SetTimeScale(float scale);
    /// True between the start and the end of `Frame`.
    bool InFrame() const { return inFrame; }

    /// The loaded scene; an empty one named "" until a scene is loaded.
    Scene& CurrentScene() { return *scene; }
    const Scene& CurrentScene() const { return *scene; }
    /// Registers how to build a scene by name.
    void RegisterScene(std::string name, std::function<void(Scene&)> build);
    /// Replaces the current scene with the named one at the end of this frame (at once when
    /// no frame is running); false when no scene has that name.
    bool LoadScene(std::string_view name);
    /// Replaces the current scene with an empty one at once; returns it.
    Scene& ResetScene(std::string name = "");

    /// Engine-wide systems (input, drawing, audio), called before the scene's own.
    template <class T>
    T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems.push_back(std::move(system));
        systems.back()->OnAdded(*this);
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        for (const auto& s : systems) {
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        }
        return nullptr;
    }
    /// The engine's one `T`, made with `T()` on first use: state that must not outlive the
    /// engine (the event hub, the service settings) lives here and goes with it.
    template <class T>
    T& OwnSystem() {
        if (T* found = FindSystem<T>()) return *found;
        return AddSystem(std::make_unique<T>());
    }

    /// The key-value store, if the application gave one.
    KeyValueStore* Store() const { return store; }
    void SetStore(KeyValueStore* s) { store = s; }

    /// Requests the end of the run; the frame loop checks it between frames.
    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

    // --- routines and delayed calls (used through Component) -----------------------------
    void StartRoutine(Component& owner, std::string_view name, Routine routine);
    void StopRoutines(const Component& owner, std::string_view name);
    void StopAllRoutines(const Component& owner);
    int CountRoutines(const Component& owner, std::string_view name) const;
    std::size_t RoutineCount() const;
    void AddDelayedCall(Component& owner, std::string_view operation, float seconds);
    /// Drops everything owned by a component that is being destroyed.
    void ForgetComponent(const Component& owner);

private:
    static constexpr int kRoutinesMadeAhead = 64;
    struct RoutineEntry {
        Routine::Handle handle;
        Component* owner = nullptr;
        const std::string* name = nullptr;  // in routineNames
        bool stopped = false;
        bool running = false;
    };
    struct DelayedCall {
        Component* owner;
        const std::string* operation;  // in operationNames
        double dueTime;
        unsigned long long frame;
    };

    void ResumeRoutines(bool endOfFrame);
    void Resume(RoutineEntry& e);
    void NoteWait(const RoutineEntry& e);
    void RunDelayedCalls();
    void CompactRoutines();
    void ApplySceneLoad();

    Clock clock;
    TemplateRegistry templates;
    std::unique_ptr<Scene> scene;
    std::map<std::string, std::function<void(Scene&)>, std::less<>> sceneBuilders;
    std::string pendingScene;
    bool inFrame = false;
    std::vector<std::unique_ptr<EngineSystem>> systems;
    std::vector<std::unique_ptr<RoutineEntry>> routines;
    // Entries of ended routines, reused by the next ones started.
    std::vector<std::unique_ptr<RoutineEntry>> spareRoutines;
    // Every name a routine has been started under, kept once.
    std::set<std::string, std::less<>> routineNames;
    bool routinesDirty = false;
    // Lets a frame skip the scan when no wait can be over: the earliest game-time deadline of
    // all waits (never later than the true one) and whether any routine waits otherwise.
    double earliestGameDue = 0.0;
    bool anyFrameOrRealWait = true;
    bool anyEndOfFrameWait = true;
    std::vector<DelayedCall> delayedCalls;
    // Every operation name a delayed call has used, kept once, so scheduling a call in play
    // does not allocate.
    std::set<std::string, std::less<>> operationNames;
    KeyValueStore* store = nullptr;
    bool quitRequested = false;
    Engine* previous = nullptr;
};

/// Templates of the current engine by resource name.
namespace Resources {
/// The template registered under `name`, or null.
const Template* Load(std::string_view name);
}  // namespace Resources
