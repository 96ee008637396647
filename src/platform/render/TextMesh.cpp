#include "platform/render/TextMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/Painter.h"
#include "platform/render/WorldView.h"

TextMesh::TextMesh() {
    // Each kept layout holds one line of one piece from the start, so that a mesh made when
    // the scene is built lays out its count later without allocating.
    for (Laid& l : laid) {
        l.block.lines.resize(1);
        l.block.lines[0].pieces.resize(1);
    }
}

void TextMesh::Render(const WorldView& view, Painter& painter) {
    if (text.empty() || color.a <= 0.0f) return;
    const float wantedPx = characterSize * std::fabs(gameObject->LossyScale().y) * view.pixelsPerUnit;
    if (wantedPx < 1.0f) return;
    const int fontPx =
        std::clamp(Painter::SizeStep(wantedPx * painter.OutputScale()), TextCache::kMinPx, TextCache::kMaxPx);
    const float scale = wantedPx / static_cast<float>(fontPx);  // picture pixels per font pixel
    const TextBlock& block = LaidOut(fontPx, painter);
    const Vec2 pivot = view.ToScreen(gameObject->Position());
    const Vec2 extent{block.width * scale, block.Height() * scale};
    const Vec2 origin{pivot.x - extent.x * TextAnchors::Horizontal(alignment),
                      pivot.y - extent.y * TextAnchors::Vertical(alignment)};
    const int outlinePx =
        outlineWidth > 0.0f
            ? std::max(1, static_cast<int>(std::lround(outlineWidth * view.pixelsPerUnit / scale)))
            : 0;
    painter.DrawText(block, fontPx, origin, scale, color.a, gameObject->Rotation(), pivot, outlinePx,
                     outlineColor);
}

const TextBlock& TextMesh::LaidOut(int fontPx, Painter& painter) {
    const Color opaque{color.r, color.g, color.b, 1.0f};
    if (text != laidText || bold != laidBold || richText != laidRich || !(opaque == laidColor)) {
        for (Laid& l : laid) l.px = 0;
        laidText = text;
        laidBold = bold;
        laidRich = richText;
        laidColor = opaque;
    }
    for (Laid& l : laid) {
        if (l.px == fontPx) return l.block;
    }
    Laid& slot = laid[nextLaid];
    nextLaid = (nextLaid + 1) % kLayoutsKept;
    slot.px = fontPx;
    if (!richText && text.find('\n') == std::string::npos) {
        LayOutLine(slot.block, fontPx, opaque, painter.Texts());
        return slot.block;
    }
    if (richText) {
        TextLayout::ParseRichInto(spans, text, opaque, bold);
    } else {
        spans.resize(1);
        spans[0].text = text;
        spans[0].bold = bold;
        spans[0].color = opaque;
    }
    TextLayout::LayOutInto(slot.block, spans, fontPx, 0.0f, 1.0f, 0.0f, TextAnchors::Horizontal(alignment),
                           painter.Texts());
    return slot.block;
}

void TextMesh::LayOutLine(TextBlock& block, int fontPx, Color opaque, TextCache& cache) const {
    // What TextLayout::LayOut gives for one plain line with no width limit (one piece at x 0,
    // as wide as the whole text, so no alignment shift), written into the kept block so that
    // its storage is reused when the count on the box changes.
    block.lineHeight = static_cast<float>(cache.LineSkip(fontPx, false));
    block.lines.resize(1);
    TextLine& line = block.lines[0];
    if (text.empty()) {
        line.pieces.clear();
        line.width = 0.0f;
        block.width = 0.0f;
        return;
    }
    line.pieces.resize(1);
    TextPiece& piece = line.pieces[0];
    piece.text = text;
    piece.bold = bold;
    piece.color = opaque;
    piece.x = 0.0f;
    piece.width = static_cast<float>(cache.Measure(text, fontPx, bold));
    line.width = piece.width;
    block.width = piece.width;
}
