/*
 * Turns the enable and disable callbacks into trace events that carry the screen object's name and
 * its new state, through one shared helper.
 */
#include "screens/ScreenActivity.h"

#include "platform/GameObject.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"

namespace {
void TraceActive(const GameObject& screen, bool on) {
    Trace::Write(TraceEvents::kActive, [&](TraceEvent& e) {
        e.Field("name", screen.name);
        e.Field("on", on);
    });
}
}  // namespace

void ScreenActivity::OnEnable() {
    TraceActive(*gameObject, true);
}
void ScreenActivity::OnDisable() {
    TraceActive(*gameObject, false);
}
