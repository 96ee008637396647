/*
 * Answers where buttons and world points lie by asking the current event system or the main camera
 * anew at each call, with nullopt when that source is absent.
 */
#include "app/ScreenLookup.h"

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"

namespace ScreenLookup {
std::optional<Vec2> FindClickableButton(std::string_view name) {
    if (!Engine::HasCurrent()) return std::nullopt;
    Vec2 centre;
    if (EventSystem::Current().FindClickableButton(name, centre) == nullptr) return std::nullopt;
    return centre;
}

std::optional<Vec2> WorldToScreen(Vec2 world) {
    if (Camera::main == nullptr) return std::nullopt;
    return Camera::main->WorldToScreenPoint(Vec3(world)).XY();
}

std::optional<float> WorldHalfWidth() {
    if (Camera::main == nullptr) return std::nullopt;
    // ViewSize spans the whole view: 20 units across give 10.
    return Camera::main->ViewSize().x * 0.5f;
}
}  // namespace ScreenLookup
