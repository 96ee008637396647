#include "platform/Engine.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <vector>

#include "platform/Component.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"

namespace {
// The newest engine alive is the current one; each keeps the one made before it, so the stack
// survives engines that end in any order.
Engine* currentEngine = nullptr;
}  // namespace

namespace routine_detail {
// With no engine these three give 0, where Engine::Current would assert.
unsigned long long CurrentFrame() {
    return currentEngine ? currentEngine->GetClock().FrameCount() : 0;
}
double CurrentGameTime() {
    return currentEngine ? currentEngine->GetClock().Time() : 0.0;
}
double CurrentRealTime() {
    return currentEngine ? currentEngine->GetClock().RealTime() : 0.0;
}
}  // namespace routine_detail

// The empty scene is built before the later members and before this engine is current, so its
// constructor must not rely on either.
Engine::Engine() : scene(std::make_unique<Scene>(*this, "")), previous(currentEngine) {
    currentEngine = this;
    routines.reserve(256);
    spareRoutines.reserve(256);
    // Entries for routines are made ahead, so that a game whose routines at once reach a new
    // high (a level's end that starts the background's cross-fade among the others) takes a
    // spare instead of allocating in the middle of play.
    for (int i = 0; i < kRoutinesMadeAhead; ++i) spareRoutines.push_back(std::make_unique<RoutineEntry>());
    delayedCalls.reserve(64);
}

Engine::~Engine() {
    scene.reset();
    for (auto& r : routines) {
        if (r->handle) r->handle.destroy();
    }
    routines.clear();
    std::vector<bool> waits;
    for (auto& s : systems) waits.push_back(s->BeginShutdown());
    // The last added first, those that wait for their end after all others; each is out of
    // the list before it goes, so its destructor finds only systems still whole (and one it
    // makes on the way is destroyed in turn).
    std::vector<std::unique_ptr<EngineSystem>> waiting;
    while (!systems.empty()) {
        std::unique_ptr<EngineSystem> last = std::move(systems.back());
        systems.pop_back();
        if (systems.size() < waits.size() && waits[systems.size()]) {
            waiting.push_back(std::move(last));
        } else {
            last.reset();
        }
    }
    while (!waiting.empty()) waiting.pop_back();
    // Out of the stack wherever it sits: an engine made after this one and still alive now
    // stands on the one this one stood on.
    if (currentEngine == this) {
        currentEngine = previous;
    } else {
        for (Engine* e = currentEngine; e != nullptr; e = e->previous) {
            if (e->previous == this) {
                e->previous = previous;
                break;
            }
        }
    }
    if (currentEngine == nullptr) {
        Random::Reset();
        Trace::DropSinks();
    }
}

Engine& Engine::Current() {
    // Checked in debug builds only; a caller that may run without an engine asks HasCurrent first.
    assert(currentEngine != nullptr && "no engine exists; create an Engine before using the game clock");
    return *currentEngine;
}

bool Engine::HasCurrent() {
    return currentEngine != nullptr;
}

void Engine::SetTimeScale(float scale) {
    const float before = clock.TimeScale();
    clock.SetTimeScale(scale);
    // Compares what the clock kept, not what was asked for: going from 0 to -1 stays 0 and leaves
    // no trace.
    if (clock.TimeScale() != before) {
        Trace::Write(TraceEvents::kTimeScale, [&](TraceEvent& e) { e.Field("value", clock.TimeScale()); });
    }
}

void Engine::Frame(double realDelta) {
    inFrame = true;
    clock.BeginFrame(realDelta);

    for (auto& s : systems) s->ReadInput();
    for (auto& s : scene->Systems()) s->ReadInput();

    // At time scale 0 no game time is added, so physics stands still while the updates below still
    // run.
    const int steps = clock.TakeFixedSteps();
    for (int i = 0; i < steps; ++i) {
        // Makes DeltaTime return the fixed step instead of the frame's delta while systems step.
        clock.SetInFixedStep(true);
        for (auto& s : systems) s->FixedStep(Clock::kFixedStep);
        // The size is read anew each turn, so a system added to the scene by a step does not upset
        // the loop.
        for (std::size_t k = 0; k < scene->Systems().size(); ++k)
            scene->Systems()[k]->FixedStep(Clock::kFixedStep);
        clock.SetInFixedStep(false);
    }

    for (auto& s : systems) s->PreUpdate();
    for (std::size_t k = 0; k < scene->Systems().size(); ++k) scene->Systems()[k]->PreUpdate();
    scene->RunPendingStarts();
    scene->RunUpdates();

    ResumeRoutines(false);
    RunDelayedCalls();

    for (auto& s : systems) s->Draw();
    for (std::size_t k = 0; k < scene->Systems().size(); ++k) scene->Systems()[k]->Draw();

    ResumeRoutines(true);
    for (auto& s : systems) s->EndFrame();
    for (std::size_t k = 0; k < scene->Systems().size(); ++k) scene->Systems()[k]->EndFrame();

    scene->DestroyPending();
    if (routinesDirty) CompactRoutines();
    inFrame = false;
    // Comes after inFrame is cleared and the updates and routines have returned, so the old scene
    // is not replaced beneath them.
    ApplySceneLoad();
}

void Engine::RegisterScene(std::string name, std::function<void(Scene&)> build) {
    sceneBuilders[std::move(name)] = std::move(build);
}

bool Engine::LoadScene(std::string_view name) {
    if (sceneBuilders.find(name) == sceneBuilders.end()) return false;
    // A second request in the same frame replaces the first; the last one wins.
    pendingScene = std::string(name);
    if (!inFrame) ApplySceneLoad();
    return true;
}

Scene& Engine::ResetScene(std::string name) {
    // The pointer is already null while the old scene is torn down, so hooks that run then must
    // not call CurrentScene.
    scene.reset();
    CompactRoutines();
    scene = std::make_unique<Scene>(*this, std::move(name));
    return *scene;
}

void Engine::ApplySceneLoad() {
    if (pendingScene.empty()) return;
    // Taken out before the build, so one request is applied once.
    const std::string name = std::exchange(pendingScene, std::string());
    auto it = sceneBuilders.find(name);
    if (it == sceneBuilders.end()) return;
    Scene& fresh = ResetScene(name);
    SceneBuild build(fresh);
    it->second(fresh);
}

// --- routines ---------------------------------------------------------------------------

void Engine::StartRoutine(Component& owner, std::string_view name, Routine routine) {
    if (!routine.Valid()) return;
    auto known = routineNames.find(name);
    // Set nodes do not move, so the entry can point at the stored name however many are added
    // later.
    if (known == routineNames.end()) known = routineNames.emplace(name).first;
    std::unique_ptr<RoutineEntry> entry;
    if (!spareRoutines.empty()) {
        entry = std::move(spareRoutines.back());
        spareRoutines.pop_back();
        *entry = RoutineEntry{};
    } else {
        entry = std::make_unique<RoutineEntry>();
    }
    entry->handle = routine.Release();
    entry->owner = &owner;
    entry->name = &*known;
    // The entry sits on the heap, so this reference holds even if the routine starts others and
    // the list grows.
    RoutineEntry& e = *entry;
    routines.push_back(std::move(entry));
    Resume(e);  // runs at once up to its first wait
}

void Engine::Resume(RoutineEntry& e) {
    e.running = true;
    // Clears the old wait; a routine that suspends without setting a new one is then never due,
    // rather than repeating the last.
    e.handle.promise().waitKind = WaitKind::None;
    e.handle.resume();
    e.running = false;
    // A routine may have been stopped while it ran, even by itself; it is only marked here and
    // destroyed in CompactRoutines.
    if (e.handle.done() || e.stopped) {
        e.stopped = true;
        routinesDirty = true;
        return;
    }
    NoteWait(e);
}

void Engine::NoteWait(const RoutineEntry& e) {
    const auto& p = e.handle.promise();
    switch (p.waitKind) {
        case WaitKind::GameSeconds:
            // A stopped routine's deadline may linger here, which costs one needless scan but
            // never misses a wait.
            earliestGameDue = std::min(earliestGameDue, p.waitUntil);
            break;
        case WaitKind::EndOfFrame:
            anyEndOfFrameWait = true;
            break;
        case WaitKind::NextFrame:
        case WaitKind::RealSeconds:
            anyFrameOrRealWait = true;
            break;
        case WaitKind::None:
            break;
    }
}

void Engine::StopRoutines(const Component& owner, std::string_view name) {
    for (auto& r : routines) {
        if (r->owner == &owner && !r->stopped && *r->name == name) {
            r->stopped = true;
            routinesDirty = true;
        }
    }
}

void Engine::StopAllRoutines(const Component& owner) {
    for (auto& r : routines) {
        if (r->owner == &owner && !r->stopped) {
            r->stopped = true;
            routinesDirty = true;
        }
    }
}

int Engine::CountRoutines(const Component& owner, std::string_view name) const {
    int n = 0;
    for (const auto& r : routines) {
        if (r->owner == &owner && !r->stopped && *r->name == name) ++n;
    }
    return n;
}

std::size_t Engine::RoutineCount() const {
    std::size_t n = 0;
    for (const auto& r : routines) n += r->stopped ? 0 : 1;
    return n;
}

void Engine::ResumeRoutines(bool endOfFrame) {
    const unsigned long long frame = clock.FrameCount();
    const double now = clock.Time();
    const double realNow = clock.RealTime();
    // With waits until 2.0 and 3.5 s and no other kind, frames before 2.0 skip the scan; the scan
    // at 2.0 finds 3.5 as the next deadline.
    if (endOfFrame ? !anyEndOfFrameWait : (!anyFrameOrRealWait && now < earliestGameDue)) return;
    // The scan finds every wait anew; resumed routines note their next waits as they go.
    if (endOfFrame) {
        anyEndOfFrameWait = false;
    } else {
        anyFrameOrRealWait = false;
        earliestGameDue = std::numeric_limits<double>::infinity();
    }
    // Routines started during this pass wait for the next one.
    const std::size_t count = routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *routines[i];
        // A routine still running further up the call stack must not be resumed again.
        if (e.stopped || e.running) continue;
        const auto& p = e.handle.promise();
        if (!endOfFrame && p.waitKind == WaitKind::EndOfFrame) {
            anyEndOfFrameWait = true;  // kept for the end-of-frame pass
            continue;
        }
        bool due = false;
        switch (p.waitKind) {
            case WaitKind::EndOfFrame:
                due = endOfFrame;
                break;
            case WaitKind::NextFrame:
                due = !endOfFrame && frame > p.waitFrame;
                break;
            case WaitKind::GameSeconds:
                // A wait noted in frame 7 is over in frame 8 at the earliest, even if its time has
                // already passed.
                due = !endOfFrame && frame > p.waitFrame && now >= p.waitUntil;
                break;
            case WaitKind::RealSeconds:
                due = !endOfFrame && frame > p.waitFrame && realNow >= p.waitUntil;
                break;
            case WaitKind::None:
                break;
        }
        if (due) {
            Resume(e);
        } else {
            NoteWait(e);
        }
    }
}

void Engine::CompactRoutines() {
    routinesDirty = false;
    std::size_t w = 0;
    for (std::size_t r = 0; r < routines.size(); ++r) {
        // A running coroutine cannot be destroyed; it keeps its place until a later compaction.
        // Survivors keep their order: with the middle one of three stopped, the third moves to
        // slot 1.
        if (routines[r]->stopped && !routines[r]->running) {
            routines[r]->handle.destroy();
            routines[r]->handle = nullptr;
            spareRoutines.push_back(std::move(routines[r]));
            continue;
        }
        if (w != r) routines[w] = std::move(routines[r]);
        ++w;
    }
    routines.resize(w);
}

void Engine::AddDelayedCall(Component& owner, std::string_view operation, float seconds) {
    auto name = operationNames.find(operation);
    if (name == operationNames.end()) name = operationNames.emplace(operation).first;
    // The frame number keeps a call with 0 seconds from running in the frame that scheduled it.
    delayedCalls.push_back(DelayedCall{&owner, &*name, clock.Time() + seconds, clock.FrameCount()});
}

void Engine::RunDelayedCalls() {
    const unsigned long long frame = clock.FrameCount();
    const double now = clock.Time();
    for (std::size_t i = 0; i < delayedCalls.size();) {
        DelayedCall& d = delayedCalls[i];
        // A component whose object waits for the end of the frame to be destroyed is already
        // out of play: its calls are dropped, never run.
        if (d.owner != nullptr && d.owner->Destroyed()) d.owner = nullptr;
        if (d.owner != nullptr && frame > d.frame && now >= d.dueTime) {
            DelayedCall taken = std::move(d);
            delayedCalls.erase(delayedCalls.begin() + static_cast<std::ptrdiff_t>(i));
            taken.owner->CallOperation(*taken.operation);
            continue;  // the element at i is now the next one
        }
        if (d.owner == nullptr) {
            delayedCalls.erase(delayedCalls.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

// Must run before the component's memory goes. Entries are cleared, not erased, since a pass over
// either list may be under way and its index must stay valid.
void Engine::ForgetComponent(const Component& owner) {
    StopAllRoutines(owner);
    for (auto& r : routines) {
        if (r->owner == &owner) r->owner = nullptr;
    }
    for (auto& d : delayedCalls) {
        if (d.owner == &owner) d.owner = nullptr;
    }
}

namespace Resources {
// Needs a current engine, as the templates belong to it.
const Template* Load(std::string_view name) {
    return Engine::Current().Templates().Find(name);
}
}  // namespace Resources
