#include "platform/render/TextMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/render/Painter.h"
#include "platform/render/WorldView.h"

void TextMesh::Render(const WorldView& view, Painter& painter) {
    if (text.empty() || color.a <= 0.0f) return;
    const float wantedPx = characterSize * std::fabs(gameObject->LossyScale().y) * view.pixelsPerUnit;
    if (wantedPx < 1.0f) return;
    const int fontPx =
        std::clamp(Painter::SizeStep(wantedPx * painter.OutputScale()), TextCache::kMinPx, TextCache::kMaxPx);
    const float scale = wantedPx / static_cast<float>(fontPx);  // picture pixels per font pixel
    const Color opaque{color.r, color.g, color.b, 1.0f};
    if (fontPx != laidPx || text != laidText || bold != laidBold || richText != laidRich ||
        !(opaque == laidColor)) {
        std::vector<TextSpan> spans = richText ? TextLayout::ParseRich(text, opaque, bold)
                                               : std::vector<TextSpan>{{text, bold, opaque}};
        laid = TextLayout::LayOut(spans, fontPx, 0.0f, 1.0f, 0.0f, TextAnchors::Horizontal(alignment),
                                  painter.Texts());
        laidText = text;
        laidPx = fontPx;
        laidBold = bold;
        laidRich = richText;
        laidColor = opaque;
    }
    const Vec2 pivot = view.ToScreen(gameObject->Position());
    const Vec2 extent{laid.width * scale, laid.Height() * scale};
    const Vec2 origin{pivot.x - extent.x * TextAnchors::Horizontal(alignment),
                      pivot.y - extent.y * TextAnchors::Vertical(alignment)};
    const int outlinePx =
        outlineWidth > 0.0f
            ? std::max(1, static_cast<int>(std::lround(outlineWidth * view.pixelsPerUnit / scale)))
            : 0;
    painter.DrawText(laid, fontPx, origin, scale, color.a, gameObject->Rotation(), pivot, outlinePx,
                     outlineColor);
}
