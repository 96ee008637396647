/*
 * Gives each engine its own hub and sends the game's events through it. A Call method writes to
 * the trace before it runs the handlers, so the raise comes ahead of whatever the handlers trace.
 * The static pointer caches one hub, and that hub's `owner` tells whether it belongs to the
 * current engine.
 */
#include "core/EventManager.h"

#include "platform/Engine.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"

EventManager* EventManager::instance = nullptr;

EventManager::EventManager() : owner(&Engine::Current()) {}

EventManager::~EventManager() {
    OnGameStart.ReportForgotten("EventManager.OnGameStart");
    OnGameOver.ReportForgotten("EventManager.OnGameOver");
    OnLevelComplete.ReportForgotten("EventManager.OnLevelComplete");
    OnDisableRewardScreen.ReportForgotten("EventManager.OnDisableRewardScreen");
    OnRestart.ReportForgotten("EventManager.OnRestart");
    // The cache may already point to another engine's hub, which has to stay reachable when this
    // one goes.
    if (instance == this) instance = nullptr;
}

EventManager* EventManager::GetInstance() {
    // Each engine has its own hub; a test may run one engine inside another.
    Engine& engine = Engine::Current();
    // Once an inner engine's hub has cleared the cache, the outer engine's next call finds null
    // here and fetches its own hub again.
    if (instance == nullptr || instance->owner != &engine) instance = &engine.OwnSystem<EventManager>();
    return instance;
}

namespace {
void TraceRaise(const char* name) {
    Trace::Write(TraceEvents::kRaise, [&](TraceEvent& e) { e.Field("name", name); });
}
}  // namespace

void EventManager::CallGameStart() {
    TraceRaise("OnGameStart");
    OnGameStart.Raise();
}

void EventManager::CallGameOver() {
    TraceRaise("OnGameOver");
    OnGameOver.Raise();
}

void EventManager::CallLevelComplete() {
    TraceRaise("OnLevelComplete");
    OnLevelComplete.Raise();
}

void EventManager::CallDisableRewardScreen() {
    TraceRaise("OnDisableRewardScreen");
    OnDisableRewardScreen.Raise();
}

void EventManager::CallRestart(bool isFromPause) {
    Trace::Write(TraceEvents::kRaise,
                 [&](TraceEvent& e) { e.Field("name", "OnRestart").Field("fromPause", isFromPause); });
    OnRestart.Raise(isFromPause);
}
