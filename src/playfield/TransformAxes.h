#pragma once

#include <cmath>

#include "platform/GameObject.h"
#include "platform/Math.h"

/// An object's own axes in world space, from its world rotation about z.
namespace TransformAxes {
inline Vec3 Up(const GameObject& o) {
    const float radians = o.Rotation() * kPi / 180.0f;
    return Vec3{-std::sin(radians), std::cos(radians), 0.0f};
}
inline Vec3 Right(const GameObject& o) {
    const float radians = o.Rotation() * kPi / 180.0f;
    return Vec3{std::cos(radians), std::sin(radians), 0.0f};
}
}  // namespace TransformAxes
