#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ui/UiFrame.h"

/// The layout rectangle of a UI element, in canvas units with y up (the canvas is 1080 units
/// wide or 1920 high, whichever fits; see `Canvas`). Anchors are fractions of the parent's
/// rectangle (0,0 bottom left; 1,1 top right); when both anchors are at one point the element
/// has the size `sizeDelta` and its pivot sits at `anchoredPosition` from that point; when
/// they are apart, the element spans between them, grown by `sizeDelta`.
///
/// The object's local position is added to the anchored position, and its local scale
/// scales the element (and its children) about the pivot: that is what move and scale tweens
/// change.
class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100.0f, 100.0f};

    /// Both anchors at one point of the parent, a fixed size, the pivot on that point.
    RectTransform& Anchor(Vec2 point, Vec2 size, Vec2 position = {});
    /// Spans the parent's rectangle between the anchors, inset by `inset` units on each side.
    RectTransform& Stretch(Vec2 min = {0, 0}, Vec2 max = {1, 1}, float inset = 0.0f);

    /// The element's rectangle on the screen now, in picture pixels.
    ScreenRect GetScreenRect() const;
    /// Its frame now (its canvas's frame when it has no canvas above it: the whole screen).
    UiFrame GetFrame() const;
};
