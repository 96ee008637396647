/*
 * Draws a ring as two nested frames, each made of four filled strips, around the rectangle it is
 * handed. Gap and band follow the canvas scale, and opacity follows the element's alpha.
 */
#include "platform/ui/FocusRing.h"

#include <algorithm>

#include "platform/render/Painter.h"

namespace {
constexpr Color kInner{1.0f, 0.86f, 0.25f, 1.0f};
constexpr Color kOuter{0.05f, 0.05f, 0.08f, 0.9f};

/// A frame of `band` pixels just outside the rectangle (x, y, w, h).
void Frame(Painter& painter, float x, float y, float w, float h, float band, Color color) {
    painter.FillRect(x - band, y - band, w + 2.0f * band, band, color);
    painter.FillRect(x - band, y + h, w + 2.0f * band, band, color);
    // The sides leave the corners to the two strips above; overlapping there would make a
    // translucent colour denser.
    painter.FillRect(x - band, y, band, h, color);
    painter.FillRect(x + w, y, band, h, color);
}
}  // namespace

FocusRing::FocusRing() {
    raycastTarget = false;
}

void FocusRing::Draw(const UiDraw& d, Painter& painter) {
    const float gap = kGap * d.baseScale;
    // A scale of 0.2 gives 1.4 pixels, raised to 2.
    const float band = std::max(2.0f, kBand * d.baseScale);
    const float x = d.rect.x - gap, y = d.rect.y - gap;
    const float w = d.rect.width + 2.0f * gap, h = d.rect.height + 2.0f * gap;
    Color inner = kInner, outer = kOuter;
    inner.a *= d.alpha;
    outer.a *= d.alpha;
    Frame(painter, x, y, w, h, band, inner);
    Frame(painter, x - band, y - band, w + 2.0f * band, h + 2.0f * band, band, outer);
}
