#pragma once

#include "platform/render/SpriteShape.h"
#include "platform/ui/Graphic.h"

/// A UI image drawn from a generated shape filling its rectangle, in `color` (alpha
/// included). Icons sit centred in the largest square that fits.
class Image final : public Graphic {
public:
    SpriteShape shape = SpriteShape::Rect;
    float roundness = 0.5f;
    float ringThickness = 0.2f;
    /// A copy of the shape in `shadowColor` drawn this many canvas units lower, behind it
    /// (0: none), for the raised look of buttons.
    float shadowOffset = 0.0f;
    Color shadowColor{0.0f, 0.0f, 0.0f, 0.25f};

    void Draw(const UiDraw& draw, Painter& painter) override;
};
