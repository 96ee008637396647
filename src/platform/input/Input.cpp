/*
 * Answers input queries from the current engine's InputSystem, looked up afresh on every call, so
 * no pointer is kept from one engine to the next. Without one, queries give neutral values such as
 * 0 or false. The name conversions use fixed tables and need no engine.
 */
#include "platform/input/Input.h"

#include <string>

#include "platform/Engine.h"
#include "platform/input/InputSystem.h"

namespace {
const InputSystem* Current() {
    return Engine::HasCurrent() ? InputSystem::Find(Engine::Current()) : nullptr;
}
}  // namespace

namespace Input {

int touchCount() {
    const InputSystem* input = Current();
    return input ? static_cast<int>(input->Touches().size()) : 0;
}

Touch GetTouch(int index) {
    const InputSystem* input = Current();
    // With two touches, indices -1 and 2 both end here; the list can shrink between frames, so an
    // index kept from an earlier one may too.
    if (!input || index < 0 || index >= static_cast<int>(input->Touches().size())) return {};
    return input->Touches()[static_cast<std::size_t>(index)];
}

float GetAxis(std::string_view axisName) {
    const InputSystem* input = Current();
    return input ? input->Axis(axisName) : 0.0f;
}

bool GetKeyDown(Key key) {
    const InputSystem* input = Current();
    return input && input->KeyDown(key);
}

bool GetKey(Key key) {
    const InputSystem* input = Current();
    return input && input->KeyHeld(key);
}

bool GetKeyUp(Key key) {
    const InputSystem* input = Current();
    return input && input->KeyUp(key);
}

bool GetWindowEvent(WindowEvent event) {
    const InputSystem* input = Current();
    return input && input->WindowEventThisFrame(event);
}

namespace {
// Must follow the order of WindowEvent, as positions are cast to and from it: "minimize" at 2 is
// WindowEvent::Minimize.
constexpr std::string_view kWindowEventNames[] = {"blur", "focus", "minimize", "restore"};
}

std::optional<WindowEvent> WindowEventFromName(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kWindowEventNames); ++i) {
        if (kWindowEventNames[i] == name) return static_cast<WindowEvent>(i);
    }
    return std::nullopt;
}

std::string_view WindowEventName(WindowEvent event) {
    // Not range-checked: a value outside the four enumerators would read past the table.
    return kWindowEventNames[static_cast<std::size_t>(event)];
}

std::optional<Key> KeyFromName(std::string_view name) {
    struct Named {
        std::string_view name;
        Key key;
    };
    // Each name carries its key, so the order here is free, unlike that of kWindowEventNames.
    // Matching is exact: "Back" finds nothing.
    static constexpr Named kNames[] = {
        {"back", Key::Back},   {"left", Key::Left}, {"right", Key::Right}, {"up", Key::Up},
        {"down", Key::Down},   {"a", Key::A},       {"d", Key::D},         {"space", Key::Space},
        {"enter", Key::Enter}, {"tab", Key::Tab},   {"shift", Key::Shift}, {"f11", Key::F11},
    };
    for (const Named& n : kNames) {
        if (n.name == name) return n.key;
    }
    return std::nullopt;
}

}  // namespace Input
