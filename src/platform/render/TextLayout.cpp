#include "platform/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/render/TextCache.h"

namespace {
struct Token {
    std::string text;
    std::size_t span;
    bool space;
    bool newline;
};

std::vector<Token> Tokenize(const std::vector<TextSpan>& spans) {
    std::vector<Token> tokens;
    for (std::size_t s = 0; s < spans.size(); ++s) {
        const std::string& t = spans[s].text;
        std::size_t i = 0;
        while (i < t.size()) {
            if (t[i] == '\n') {
                tokens.push_back({"", s, false, true});
                ++i;
                continue;
            }
            const bool space = t[i] == ' ';
            std::size_t j = i;
            while (j < t.size() && t[j] != '\n' && (t[j] == ' ') == space) ++j;
            tokens.push_back({t.substr(i, j - i), s, space, false});
            i = j;
        }
    }
    return tokens;
}

std::optional<Color> ParseColor(std::string_view v) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (!v.empty() && v.front() == '#' && (v.size() == 7 || v.size() == 9)) {
        int b[4] = {0, 0, 0, 255};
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

TextBlock TextLayout::LayOut(const std::vector<TextSpan>& spans, int px, float maxWidth, float lineSpacing,
                             float alignWidth, float hAlign, TextCache& cache) {
    TextBlock block;
    block.lineHeight = static_cast<float>(cache.LineSkip(px, false)) * lineSpacing;
    block.lines.emplace_back();
    auto measure = [&](const std::string& text, std::size_t span) {
        return static_cast<float>(cache.Measure(text, px, spans[span].bold));
    };

    // First the words of each line, then pieces: neighbouring words of one span become one
    // piece, measured as a whole so that kerning inside it is kept.
    struct Word {
        std::string text;
        std::size_t span;
    };
    std::vector<std::vector<Word>> lines(1);
    float lineWidth = 0.0f;
    for (const Token& tok : Tokenize(spans)) {
        if (tok.newline) {
            lines.emplace_back();
            lineWidth = 0.0f;
            continue;
        }
        const float w = measure(tok.text, tok.span);
        if (!tok.space && maxWidth > 0.0f && lineWidth > 0.0f && lineWidth + w > maxWidth) {
            while (!lines.back().empty() &&
                   lines.back().back().text.find_first_not_of(' ') == std::string::npos) {
                lines.back().pop_back();  // no trailing spaces on a broken line
            }
            lines.emplace_back();
            lineWidth = 0.0f;
        }
        if (tok.space && lineWidth == 0.0f && lines.size() > 1 && maxWidth > 0.0f) continue;
        lines.back().push_back({tok.text, tok.span});
        lineWidth += w;
    }

    block.lines.clear();
    for (const auto& words : lines) {
        TextLine line;
        float x = 0.0f;
        std::size_t i = 0;
        while (i < words.size()) {
            TextPiece piece;
            const std::size_t span = words[i].span;
            piece.bold = spans[span].bold;
            piece.color = spans[span].color;
            while (i < words.size() && words[i].span == span) piece.text += words[i++].text;
            piece.x = x;
            piece.width = measure(piece.text, span);
            x += piece.width;
            line.pieces.push_back(std::move(piece));
        }
        line.width = x;
        block.width = std::max(block.width, x);
        block.lines.push_back(std::move(line));
    }
    const float within = alignWidth > 0.0f ? alignWidth : block.width;
    for (TextLine& line : block.lines) {
        const float shift = std::round((within - line.width) * hAlign);
        for (TextPiece& p : line.pieces) p.x += shift;
    }
    return block;
}

std::vector<TextSpan> TextLayout::ParseRich(std::string_view text, Color color, bool bold) {
    std::vector<TextSpan> spans;
    std::vector<Color> colors{color};
    int boldDepth = bold ? 1 : 0;
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        spans.push_back({current, boldDepth > 0, colors.back()});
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
        current.push_back(text[i++]);
    }
    flush();
    return spans;
}
