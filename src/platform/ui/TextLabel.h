#pragma once

#include <string>
#include <string_view>

#include "platform/render/TextAnchor.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Graphic.h"

/// What `Text` and `RichText` share: a text drawn in its rectangle, `fontSize` canvas units
/// from line to line, placed by `alignment`, broken between words to fit the width when
/// `wrap` is set. Labels let pointers through unless `raycastTarget` is set.
class TextLabel : public Graphic {
public:
    int fontSize = 48;
    bool bold = false;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;
    /// Shrinks the font (down to half) while the text does not fit its rectangle.
    bool bestFit = false;
    /// An outline around the glyphs in canvas units (0: none).
    float outlineWidth = 0.0f;
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};

    /// Copies `value` into the label's kept storage: a text no longer than any before takes no new string.
    void SetText(std::string_view value) { text.assign(value); }
    const std::string& GetText() const { return text; }
    /// Room for texts of `length` characters, made ahead.
    void ReserveText(std::size_t length) { text.reserve(length); }

    void Draw(const UiDraw& draw, Painter& painter) override;

protected:
    explicit TextLabel(bool rich);

private:
    bool rich;
    std::string text;
    std::string laidText;
    int laidPx = 0;
    float laidWidth = -1.0f;
    Color laidColor;
    bool laidBold = false;
    TextAnchor laidAlignment = TextAnchor::MiddleCenter;
    float laidSpacing = 1.0f;
    TextBlock laid;
    std::vector<TextSpan> spans;
};
