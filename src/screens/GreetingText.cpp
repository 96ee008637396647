/*
 * Hides its own object when the operation named by kDeactivate is called, and writes one trace
 * event for each showing and hiding, with the label's text and the new state.
 */
#include "screens/GreetingText.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/ui/TextLabel.h"

GreetingText::GreetingText() {
    DefineOperation(kDeactivate, &GreetingText::Deactivate);
}

void GreetingText::Deactivate() {
    gameObject->SetActive(false);
}

void GreetingText::OnEnable() {
    TraceShown(true);
}

void GreetingText::OnDisable() {
    TraceShown(false);
}

void GreetingText::TraceShown(bool on) const {
    const TextLabel* label = gameObject->GetComponent<TextLabel>();
    Trace::Write(TraceEvents::kGreeting, [&](TraceEvent& e) {
        // An object without a label still gets its event, with an empty text.
        e.Field("text", label != nullptr ? label->GetText() : std::string());
        e.Field("on", on);
    });
}
