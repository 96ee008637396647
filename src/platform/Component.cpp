/*
 * Gives a component its enabled state, routines and operations callable by name. The component
 * keeps only flags and its table of operations; the scene is told of enabling changes, and the
 * engine runs the routines and delayed calls. Both are reached through `gameObject`, so the
 * methods check it for null first.
 */
#include "platform/Component.h"

#include <cstdio>
#include <string>
#include <typeinfo>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/TypeName.h"

void Component::SetEnabled(bool on) {
    if (enabled == on) return;
    // Stored before the scene is told, so hooks see the new state. On an inactive or not yet
    // awoken object only the flag changes, and no hook is called from here.
    enabled = on;
    if (!awoken || gameObject == nullptr || !gameObject->ActiveInHierarchy()) return;
    if (on) {
        gameObject->GetScene().ComponentEnabled(*this);
    } else {
        gameObject->GetScene().ComponentDisabled(*this);
    }
}

bool Component::IsActiveAndEnabled() const {
    return enabled && gameObject != nullptr && gameObject->ActiveInHierarchy();
}

void Component::StartRoutine(std::string_view name, Routine routine) {
    if (destroyed || gameObject == nullptr || !gameObject->ActiveInHierarchy())
        return;  // as a stopped object
    gameObject->GetScene().GetEngine().StartRoutine(*this, name, std::move(routine));
}

void Component::StopRoutine(std::string_view name) {
    // Unlike starting, stopping does not require an active object, so routines can still be
    // cleared after deactivation.
    if (gameObject != nullptr) gameObject->GetScene().GetEngine().StopRoutines(*this, name);
}

void Component::StopAllRoutines() {
    if (gameObject != nullptr) gameObject->GetScene().GetEngine().StopAllRoutines(*this);
}

int Component::RunningRoutines(std::string_view name) const {
    return gameObject != nullptr ? gameObject->GetScene().GetEngine().CountRoutines(*this, name) : 0;
}

bool Component::Destroyed() const {
    return destroyed || (gameObject != nullptr && gameObject->IsDestroyed());
}

void Component::Invoke(std::string_view operation, float seconds) {
    if (Destroyed() || gameObject == nullptr) return;
    bool defined = false;
    // Only operations without a parameter count; a value operation of the same name has an empty
    // `call` and cannot be delayed.
    for (const Operation& o : operations) defined = defined || (o.name == operation && o.call);
    if (!defined) {
        // A misspelt name would otherwise be dropped without a word when it came due.
        const std::string message = "Invoke(\"" + std::string(operation) + "\") on a " +
                                    TypeName(typeid(*this)) + ", which defines no operation of that name";
        Trace::Write(TraceEvents::kError, [&](TraceEvent& e) { e.Field("message", message); });
#ifndef NDEBUG
        std::fprintf(stderr, "corvella: %s\n", message.c_str());
#endif
        return;
    }
    gameObject->GetScene().GetEngine().AddDelayedCall(*this, operation, seconds);
}

bool Component::CallOperation(std::string_view operation) {
    // The first match wins when a name was defined twice. Entries of the other kind are passed
    // over, so a plain and a value operation may share a name.
    for (std::size_t i = 0; i < operations.size(); ++i) {
        if (operations[i].name == operation && operations[i].call) {
            operations[i].call();
            return true;
        }
    }
    return false;
}

bool Component::CallValueOperation(std::string_view operation, float value) {
    for (std::size_t i = 0; i < operations.size(); ++i) {
        if (operations[i].name == operation && operations[i].valueCall) {
            operations[i].valueCall(value);
            return true;
        }
    }
    return false;
}
