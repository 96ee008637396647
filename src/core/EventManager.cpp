#include "core/EventManager.h"

#include "platform/Trace.h"

EventManager* EventManager::instance = nullptr;

EventManager* EventManager::GetInstance() {
    if (instance == nullptr) instance = new EventManager();  // lives until the application ends
    return instance;
}

namespace {
void TraceRaise(const char* name) {
    Trace::Write("raise", [&](TraceEvent& e) { e.Field("name", name); });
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
    Trace::Write("raise", [&](TraceEvent& e) { e.Field("name", "OnRestart").Field("fromPause", isFromPause); });
    OnRestart.Raise(isFromPause);
}
