#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

/// The root of a UI tree drawn over the world. Its rectangle is the whole screen, measured in
/// units of a 1080 × 1920 reference screen: the scale is the largest that keeps the reference
/// rectangle inside the picture, so a 9:16 picture is exactly 1080 × 1920 units and another
/// shape gets more units along its longer side. Canvases are drawn by `sortingOrder`, then in
/// the order they were created; within a canvas, later siblings and children draw on top. A
/// canvas with a negative `sortingOrder` is a background: it is drawn behind the world.
class Canvas final : public Component {
public:
    static constexpr Vec2 kReferenceResolution{1080.0f, 1920.0f};

    int sortingOrder = 0;

    /// Picture pixels per canvas unit now.
    float ScaleFactor() const;
    /// The canvas's size in units now.
    Vec2 Size() const;
    unsigned long long CreationOrder() const { return creationOrder; }

    Canvas();
    void OnEnable() override;
    void Remade() override;
    void OnDisable() override;

private:
    unsigned long long creationOrder;
};
