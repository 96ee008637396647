#pragma once

#include <functional>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

/// A UI button: a press that starts on one of its object's images (or on an image below it
/// in the tree that lets no other button take it) and ends over the same button calls the
/// click handlers, in the order added. It draws its images tinted while pressed and faded
/// while not `interactable`.
class Button final : public Component {
public:
    bool interactable = true;
    Color pressedTint{0.82f, 0.82f, 0.82f, 1.0f};
    float disabledAlpha = 0.5f;

    void AddListener(std::function<void()> handler) { listeners.push_back(std::move(handler)); }
    void RemoveAllListeners() { listeners.clear(); }
    std::size_t ListenerCount() const { return listeners.size(); }
    /// Calls the click handlers now, as a click would (also when not interactable).
    void Click();
    /// True while a finger that went down on it is held over it.
    bool IsPressed() const { return pressed; }

    void OnDisable() override;

private:
    friend class EventSystem;
    std::vector<std::function<void()>> listeners;
    bool pressed = false;
};
