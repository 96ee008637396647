#pragma once

#include "platform/Math.h"

class GameObject;

/// A rectangle in picture pixels, origin top left, y down.
struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    Vec2 Centre() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

/// A UI element's rectangle in canvas units (its parent's space, y up) and how those units
/// map to picture pixels: picture x = offsetX + x × scaleX, picture y = offsetY − y × scaleY.
struct UiFrame {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    /// The canvas's own scale, without the local scales of the objects on the way (which
    /// animations change); drawing makes textures at this scale and stretches them.
    float baseScale = 1.0f;

    ScreenRect ToScreen() const;
    /// The part of the scale that comes from local scales.
    Vec2 Stretch() const { return {scaleX / baseScale, scaleY / baseScale}; }

    /// The frame of a whole canvas of `pictureWidth` × `pictureHeight` at `scale` pixels a unit.
    static UiFrame OfCanvas(float pictureWidth, float pictureHeight, float scale);
    /// The frame of `child` inside `parent`: from its RectTransform (anchors, pivot, anchored
    /// position and size) when it has one, else the parent's whole rectangle; then moved by
    /// its local position and scaled about its pivot by its local scale.
    static UiFrame OfChild(const UiFrame& parent, const GameObject& child);
};
