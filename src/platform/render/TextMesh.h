#pragma once

#include <string>

#include "platform/Math.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextAnchor.h"
#include "platform/render/TextLayout.h"

/// A label in the world (the count on the box): one or more lines of text whose line height
/// is `characterSize` world units (times the object's vertical scale), placed around the
/// object's position by `alignment` and turned with the object.
class TextMesh final : public Renderer {
public:
    float characterSize = 0.5f;
    Color color;
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    /// Reads <b> and <color=…> tags in the text.
    bool richText = false;
    /// An outline around the glyphs, in world units (0: none).
    float outlineWidth = 0.0f;
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};

    TextMesh();

    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }

    void Render(const WorldView& view, Painter& painter) override;

private:
    std::string text;
    // The layouts of the text at the last few font sizes (an animated scale passes through
    // several), redone only when what they depend on changes.
    static constexpr std::size_t kLayoutsKept = 12;
    struct Laid {
        int px = 0;  // 0: empty
        TextBlock block;
    };
    const TextBlock& LaidOut(int fontPx, Painter& painter);
    void LayOutLine(TextBlock& block, int fontPx, Color opaque, TextCache& cache) const;
    std::string laidText;
    bool laidBold = false;
    bool laidRich = false;
    Color laidColor;
    Laid laid[kLayoutsKept];
    std::size_t nextLaid = 0;
    std::vector<TextSpan> spans;
};
