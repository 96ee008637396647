#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

class TextCache;

/// A run of text in one style.
struct TextSpan {
    std::string text;
    bool bold = false;
    Color color;
};

/// A run placed on a line; x from the left of the block, in font pixels.
struct TextPiece {
    std::string text;
    bool bold = false;
    Color color;
    float x = 0.0f;
    float width = 0.0f;
};

struct TextLine {
    std::vector<TextPiece> pieces;
    float width = 0.0f;
};

/// Lines of text laid out at one font size, in font pixels.
struct TextBlock {
    std::vector<TextLine> lines;
    float lineHeight = 0.0f;
    float width = 0.0f;  ///< the widest line
    /// Lines and pieces that earlier layouts into this block used and the present one does
    /// not, kept with their storage for later layouts.
    std::vector<TextLine> spareLines;
    std::vector<TextPiece> sparePieces;
    float Height() const { return lineHeight * static_cast<float>(lines.size()); }
    /// Room for `lineCount` lines of one piece of `chars` characters each, so that laying out
    /// into the block a text that fits allocates nothing.
    void Reserve(std::size_t lineCount, std::size_t chars);
};

namespace TextLayout {
/// Breaks the spans into lines at '\n' and, when `maxWidth` is above 0, between words so no
/// line is wider (a single word wider than that keeps its own line), then aligns each line
/// within `alignWidth` (0: the widest line): `hAlign` 0 left, 0.5 centre, 1 right.
TextBlock LayOut(const std::vector<TextSpan>& spans, int px, float maxWidth, float lineSpacing,
                 float alignWidth, float hAlign, TextCache& cache);
/// The same, written into `block` over what it holds, reusing its storage.
void LayOutInto(TextBlock& block, const std::vector<TextSpan>& spans, int px, float maxWidth,
                float lineSpacing, float alignWidth, float hAlign, TextCache& cache);

/// Splits rich text into spans: <b>…</b>, <color=#rrggbb>, <color=#rrggbbaa> or a colour
/// name (white, black, red, green, blue, yellow, orange) closed by </color>; <i> and <size=…>
/// are accepted and ignored. Anything else, a lone '<' included, is text.
std::vector<TextSpan> ParseRich(std::string_view text, Color color, bool bold);
/// The same, written into `spans` over what it holds, reusing its storage.
void ParseRichInto(std::vector<TextSpan>& spans, std::string_view text, Color color, bool bold);
}  // namespace TextLayout
