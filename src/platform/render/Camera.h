#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/render/WorldView.h"

/// An orthographic camera looking down the z axis at the world; the main camera is the one
/// the world is drawn with.
///
/// Screen points are picture pixels with the origin at the top left and y growing downwards:
/// the pixels of `Touch::position` and of `Screen::width()` × `Screen::height()`. The z of a
/// screen point is the distance in front of the camera.
class Camera final : public Component {
public:
    /// The first enabled camera, or null.
    static Camera* main;

    /// Half the height of the view, in world units.
    float orthographicSize = 5.0f;
    Color backgroundColor = Color::Rgb8(41, 50, 65);

    Vec3 ScreenToWorldPoint(Vec3 screenPx) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Picture pixels per world unit at the current screen size.
    float PixelsPerUnit() const;
    /// The world width and height seen.
    Vec2 ViewSize() const;
    WorldView View() const;

    void OnEnable() override;
    void OnDisable() override;
};
