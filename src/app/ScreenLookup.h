#pragma once

#include <optional>
#include <string_view>

#include "platform/Math.h"

/// Where things are on the screen, as the player sees them: buttons by name, world points
/// through the main camera. Shared by the script's commands and the autopilot.
namespace ScreenLookup {
/// The centre, in window pixels, of the active and uncovered button whose object is named
/// `name`; when several screens hold one, the button of the screen drawn on top.
std::optional<Vec2> FindClickableButton(std::string_view name);
/// Window pixels of a world position; nullopt when the scene has no main camera.
std::optional<Vec2> WorldToScreen(Vec2 world);
/// Half the width of the world the main camera shows; nullopt without a camera.
std::optional<float> WorldHalfWidth();
}  // namespace ScreenLookup
