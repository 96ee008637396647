/*
 * Turns styled spans of text into lines of placed pieces, and tagged text into such spans.
 * ParseRichInto produces the spans; LayOutInto cuts them into tokens, deals the tokens out to
 * lines by index, then joins neighbours of one span into pieces measured through the TextCache.
 * Alignment comes last, since it may need the width of the widest line. Both write over the
 * caller's objects and use per-thread working lists that they refill on entry.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/render/TextCache.h"

namespace {
/// A word, a run of spaces or a line feed of one span, as a part of the span's text.
struct Token {
    // Index into the span vector. A token holds no text of its own, so it is good only while the
    // spans stay unchanged.
    std::size_t span;
    std::size_t at;
    // In bytes; 0 for a line feed, whose token only marks the break.
    std::size_t length;
    bool space;
    bool newline;
};

// Starting capacities, not limits: longer texts still grow the vectors.
constexpr std::size_t kScratchWords = 64;
constexpr std::size_t kScratchLines = 8;

// Lets a thread_local get its capacity in its initializer, which runs once per thread. Returning
// the vector moves or elides it, so the reserved storage survives.
template <typename T>
std::vector<T> Reserved(std::size_t n) {
    std::vector<T> v;
    v.reserve(n);
    return v;
}

// Cuts each span separately, so a token never crosses a style change. "a  b\nc" gives "a", two
// spaces as one token, "b", a line feed and "c". Only ' ' counts as space; a tab is part of a
// word.
void Tokenize(const std::vector<TextSpan>& spans, std::vector<Token>& tokens) {
    tokens.clear();
    for (std::size_t s = 0; s < spans.size(); ++s) {
        const std::string& t = spans[s].text;
        std::size_t i = 0;
        while (i < t.size()) {
            if (t[i] == '\n') {
                tokens.push_back({s, i, 0, false, true});
                ++i;
                continue;
            }
            const bool space = t[i] == ' ';
            std::size_t j = i;
            while (j < t.size() && t[j] != '\n' && (t[j] == ' ') == space) ++j;
            tokens.push_back({s, i, j - i, space, false});
            i = j;
        }
    }
}

// The view points into the span's string and copies nothing.
std::string_view TextOf(const std::vector<TextSpan>& spans, const Token& t) {
    return std::string_view(spans[t.span].text).substr(t.at, t.length);
}

// Takes #rrggbb, #rrggbbaa or a listed name in lower case; gives nullopt for anything else, which
// the caller uses to keep the tag as text.
std::optional<Color> ParseColor(std::string_view v) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (!v.empty() && v.front() == '#' && (v.size() == 7 || v.size() == 9)) {
        // Alpha starts at 255, so the six-digit form is opaque.
        int b[4] = {0, 0, 0, 255};
        // i steps over digit pairs and the + 1 skips the '#'. In "#ff8000" i is 0, 2, 4 and fills
        // b[0] = 255, b[1] = 128, b[2] = 0.
        for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
            const int hi = hex(v[i + 1]), lo = hex(v[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            b[i / 2] = hi * 16 + lo;
        }
        return Color::Rgb8(b[0], b[1], b[2], b[3]);
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNames[] = {
        {"white", Color::Rgb8(255, 255, 255)}, {"black", Color::Rgb8(0, 0, 0)},
        {"red", Color::Rgb8(255, 0, 0)},       {"green", Color::Rgb8(0, 128, 0)},
        {"blue", Color::Rgb8(0, 0, 255)},      {"yellow", Color::Rgb8(255, 255, 0)},
        {"orange", Color::Rgb8(255, 165, 0)},
    };
    for (const Named& n : kNames) {
        if (n.name == v) return n.color;
    }
    return std::nullopt;
}
}  // namespace

void TextBlock::Reserve(std::size_t lineCount, std::size_t chars) {
    lines.reserve(lineCount);
    spareLines.reserve(lineCount);
    sparePieces.reserve(lineCount);
    // Counts lines in use and spare ones together, so calling this again adds only what is
    // lacking.
    while (lines.size() + spareLines.size() < lineCount) {
        TextLine& line = spareLines.emplace_back();
        line.pieces.resize(1);
        line.pieces[0].text.reserve(chars);
    }
}

TextBlock TextLayout::LayOut(const std::vector<TextSpan>& spans, int px, float maxWidth, float lineSpacing,
                             float alignWidth, float hAlign, TextCache& cache) {
    TextBlock block;
    LayOutInto(block, spans, px, maxWidth, lineSpacing, alignWidth, hAlign, cache);
    return block;
}

void TextLayout::LayOutInto(TextBlock& block, const std::vector<TextSpan>& spans, int px, float maxWidth,
                            float lineSpacing, float alignWidth, float hAlign, TextCache& cache) {
    // Scratch kept between layouts, so that laying out a label again allocates nothing.
    // Room from the start for a few dozen words on a few lines, so the first longer text
    // laid out while the game runs does not allocate it.
    thread_local std::vector<Token> tokens = Reserved<Token>(kScratchWords);
    thread_local std::vector<Token> words = Reserved<Token>(kScratchWords);  // every line's kept tokens
    thread_local std::vector<std::size_t> starts =
        Reserved<std::size_t>(kScratchLines);  // lines' first words
    // The regular face sets the line height even where spans are bold, so lines keep an even
    // distance.
    block.lineHeight = static_cast<float>(cache.LineSkip(px, false)) * lineSpacing;
    block.width = 0.0f;
    auto measure = [&](std::string_view text, std::size_t span) {
        return static_cast<float>(cache.Measure(text, px, spans[span].bold));
    };

    // First the words of each line, then pieces: neighbouring words of one span become one
    // piece, measured as a whole so that kerning inside it is kept.
    Tokenize(spans, tokens);
    words.clear();
    // There is at least one line from the start: empty text gives one line without pieces, and
    // starts.back() is valid below.
    starts.assign(1, 0);
    float lineWidth = 0.0f;
    for (const Token& tok : tokens) {
        if (tok.newline) {
            starts.push_back(words.size());
            lineWidth = 0.0f;
            continue;
        }
        const float w = measure(TextOf(spans, tok), tok.span);
        // Only a word can cause a break, and only on a line that already has some width, so an
        // overlong word does not leave an empty line before it. With maxWidth 100, a line at 80
        // and a word of 30, 110 > 100 starts a new line.
        if (!tok.space && maxWidth > 0.0f && lineWidth > 0.0f && lineWidth + w > maxWidth) {
            // Stops at the line's first word so that earlier lines are not eaten into.
            while (words.size() > starts.back() && words.back().space) {
                words.pop_back();  // no trailing spaces on a broken line
            }
            starts.push_back(words.size());
            lineWidth = 0.0f;
        }
        // With a width limit, spaces opening any line but the first are dropped, such as those
        // after a line feed.
        if (tok.space && lineWidth == 0.0f && starts.size() > 1 && maxWidth > 0.0f) continue;
        words.push_back(tok);
        lineWidth += w;
    }

    // The block's lines and pieces are written over the ones it holds, keeping their storage;
    // those left over wait among its spares.
    while (block.lines.size() > starts.size()) {
        block.spareLines.push_back(std::move(block.lines.back()));
        block.lines.pop_back();
    }
    while (block.lines.size() < starts.size()) {
        if (block.spareLines.empty()) {
            block.lines.emplace_back();
        } else {
            block.lines.push_back(std::move(block.spareLines.back()));
            block.spareLines.pop_back();
        }
    }
    for (std::size_t l = 0; l < starts.size(); ++l) {
        // A line runs to the next line's first word, the last one to the end of the words.
        const std::size_t end = l + 1 < starts.size() ? starts[l + 1] : words.size();
        TextLine& line = block.lines[l];
        std::size_t count = 0;
        float x = 0.0f;
        std::size_t i = starts[l];
        while (i < end) {
            // count is the number of pieces rewritten so far; a new one is needed only when the
            // line's old ones are used up.
            if (count == line.pieces.size()) {
                if (block.sparePieces.empty()) {
                    line.pieces.emplace_back();
                } else {
                    line.pieces.push_back(std::move(block.sparePieces.back()));
                    block.sparePieces.pop_back();
                }
            }
            TextPiece& piece = line.pieces[count++];
            const std::size_t span = words[i].span;
            piece.bold = spans[span].bold;
            piece.color = spans[span].color;
            piece.text.clear();
            while (i < end && words[i].span == span) piece.text.append(TextOf(spans, words[i++]));
            piece.x = x;
            piece.width = measure(piece.text, span);
            x += piece.width;
        }
        // Pieces left from an earlier layout must go, or they would be drawn with this line.
        while (line.pieces.size() > count) {
            block.sparePieces.push_back(std::move(line.pieces.back()));
            line.pieces.pop_back();
        }
        line.width = x;
        block.width = std::max(block.width, x);
    }
    const float within = alignWidth > 0.0f ? alignWidth : block.width;
    for (TextLine& line : block.lines) {
        // Rounded so that the shift is whole font pixels: 100 wide, a line of 61 and hAlign 0.5
        // give 19.5, so 20. A line wider than alignWidth shifts left of 0 unless hAlign is 0.
        const float shift = std::round((within - line.width) * hAlign);
        for (TextPiece& p : line.pieces) p.x += shift;
    }
}

std::vector<TextSpan> TextLayout::ParseRich(std::string_view text, Color color, bool bold) {
    std::vector<TextSpan> spans;
    ParseRichInto(spans, text, color, bold);
    return spans;
}

// Gathers characters in `current` and closes a span at each style tag. `text` must not view a
// string inside `spans`, since those are overwritten while it is read.
void TextLayout::ParseRichInto(std::vector<TextSpan>& spans, std::string_view text, Color color, bool bold) {
    thread_local std::vector<Color> colors;
    thread_local std::string current;
    colors.assign(1, color);
    current.clear();
    // Spans written so far; those beyond it still hold old content until the final resize.
    std::size_t count = 0;
    int boldDepth = bold ? 1 : 0;
    // Stamps the gathered text with the style in force, so it has to run before boldDepth or
    // colors change. Empty runs make no span.
    auto flush = [&] {
        if (current.empty()) return;
        if (count == spans.size()) spans.emplace_back();
        TextSpan& span = spans[count++];
        span.text.assign(current);
        span.bold = boldDepth > 0;
        span.color = colors.back();
        current.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b") {
                    flush();
                    ++boldDepth;
                } else if (tag == "/b") {
                    flush();
                    // A stray </b> cannot go below the caller's own style. Depth is counted, so in
                    // <b><b>x</b>y</b> the y is still bold.
                    boldDepth = std::max(bold ? 1 : 0, boldDepth - 1);
                } else if (tag.substr(0, 6) == "color=") {
                    std::string_view v = tag.substr(6);
                    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\''))
                        v = v.substr(1, v.size() - 2);
                    if (const std::optional<Color> c = ParseColor(v)) {
                        flush();
                        colors.push_back(*c);
                    } else {
                        known = false;
                    }
                } else if (tag == "/color") {
                    flush();
                    // The caller's colour stays at the bottom, so colors.back() always exists.
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag == "i" || tag == "/i" || tag == "/size" || tag.substr(0, 5) == "size=") {
                    // accepted so texts written for richer labels still read well
                } else {
                    known = false;
                }
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // For an unknown tag only the '<' is taken as text and the scan goes on right behind it.
        // In "<<b>x" the first try reads the tag "<b", which is unknown; the next character then
        // opens a proper <b>.
        current.push_back(text[i++]);
    }
    flush();
    spans.resize(count);
}
