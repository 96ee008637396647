#include "platform/ui/TextLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Painter.h"

namespace {
constexpr float kSmallestFit = 0.5f;
constexpr std::size_t kReservedChars = 64;
}  // namespace

TextLabel::TextLabel(bool richText) : rich(richText) {
    raycastTarget = false;
    // Room for a short text of a couple of lines (a notice, a score with its title), so that
    // the first time such a text is shown it is laid out without allocating.
    laidText.reserve(kReservedChars);
    spans.resize(1);
    spans[0].text.reserve(kReservedChars);
    laid.Reserve(2, kReservedChars / 2);
}

void TextLabel::Draw(const UiDraw& d, Painter& painter) {
    const float alpha = color.a * d.tint.a * d.alpha;
    if (text.empty() || alpha <= 0.0f || fontSize <= 0) return;
    const Color opaque{color.r * d.tint.r, color.g * d.tint.g, color.b * d.tint.b, 1.0f};
    // Glyphs are made at the canvas's own scale; an animated scale only stretches them.
    const float stretch = std::max(std::fabs(d.stretch.y), 1e-3f);
    const float linePx = static_cast<float>(fontSize) * d.baseScale;
    for (float fit = 1.0f;; fit *= 0.9f) {
        const int fontPx = std::clamp(Painter::SizeStep(linePx * fit * painter.OutputScale()),
                                      TextCache::kMinPx, TextCache::kMaxPx);
        const float perFontPx = linePx * fit * stretch / static_cast<float>(fontPx);  // picture px
        const float width = d.rect.width / perFontPx;
        if (fontPx != laidPx || std::fabs(width - laidWidth) > 0.5f || text != laidText ||
            !(opaque == laidColor) || bold != laidBold || alignment != laidAlignment ||
            lineSpacing != laidSpacing) {
            // Into kept spans and the kept block, so a changing label (a score) allocates nothing.
            if (rich) {
                TextLayout::ParseRichInto(spans, text, opaque, bold);
            } else {
                spans.resize(1);
                spans[0].text.assign(text);
                spans[0].bold = bold;
                spans[0].color = opaque;
            }
            TextLayout::LayOutInto(laid, spans, fontPx, wrap ? width : 0.0f, lineSpacing, width,
                                   TextAnchors::Horizontal(alignment), painter.Texts());
            laidText = text;
            laidPx = fontPx;
            laidWidth = width;
            laidColor = opaque;
            laidBold = bold;
            laidAlignment = alignment;
            laidSpacing = lineSpacing;
        }
        const float blockHeight = laid.Height() * perFontPx;
        const bool fits =
            laid.width * perFontPx <= d.rect.width + 0.5f && blockHeight <= d.rect.height + 0.5f;
        if (bestFit && !fits && fit * 0.9f >= kSmallestFit) continue;
        const Vec2 origin{d.rect.x,
                          d.rect.y + (d.rect.height - blockHeight) * TextAnchors::Vertical(alignment)};
        const int outlinePx =
            outlineWidth > 0.0f
                ? std::max(1, static_cast<int>(std::lround(outlineWidth * d.baseScale * stretch / perFontPx)))
                : 0;
        painter.DrawText(laid, fontPx, origin, perFontPx, alpha, 0.0f, origin, outlinePx, outlineColor);
        return;
    }
}
