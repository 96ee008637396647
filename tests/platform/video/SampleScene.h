#pragma once

#include "platform/Scene.h"

/// A small scene in the game's look: play field sprites, an outlined box with its count, a
/// burst of particles, and a UI bar with labels and buttons. Returns the camera's object.
namespace SampleScene {
/// Colours the tests check in the picture.
inline constexpr int kBackground[3] = {76, 110, 245};
inline constexpr int kPaddle[3] = {255, 146, 43};
inline constexpr int kPlayButton[3] = {64, 192, 87};

void Build(Scene& scene);
}  // namespace SampleScene
