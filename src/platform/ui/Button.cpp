#include "platform/ui/Button.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/EventSystem.h"

void Button::Click() {
    // A handler may add or remove handlers; this click calls the ones there were.
    const std::vector<std::function<void()>> handlers = listeners;
    for (const auto& h : handlers) {
        if (h) h();
    }
}

void Button::OnDisable() {
    pressed = false;
    if (auto* events = gameObject->GetScene().FindSystem<EventSystem>()) events->ForgetButton(*this);
}
