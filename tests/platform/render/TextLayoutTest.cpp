/*
 * Checks two stages of text rendering: splitting marked-up text into styled spans, and laying
 * those spans out in lines. Parsing is held to spans written out by hand, while layout is held to
 * itself: the same input goes into one block reused across cases and into a new one, and the two
 * must agree. Layout needs a cache to measure with and the cache needs a renderer, so a small
 * software renderer on an 8x8 surface stands in for a window.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/render/TextCache.h"
#include "platform/render/TextLayout.h"

TEST(TextLayout, RichTextSplitsIntoColouredAndBoldSpans) {
    const Color base = Color::White();
    const Color gold = Color::Rgb8(0xFF, 0xE0, 0x66);
    struct Expect {
        std::string text;
        bool bold;
        Color color;
    };
    struct Case {
        const char* rich;
        std::vector<Expect> spans;
    };
    // The expected spans fix the parser's rules. Eight hex digits carry alpha last, so #ff000080
    // gives alpha 0x80 = 128. A colour that can't be read leaves its opening tag in the text,
    // while <i> and <size> vanish and the text around them joins into one span. Closers with
    // nothing open are dropped.
    const Case cases[] = {
        {"plain", {{"plain", false, base}}},
        {"<color=#FFE066>BEST</color> <b>120</b>",
         {{"BEST", false, gold}, {" ", false, base}, {"120", true, base}}},
        {"<b>Well <color=#ff000080>done</color>!</b>",
         {{"Well ", true, base}, {"done", true, Color::Rgb8(255, 0, 0, 128)}, {"!", true, base}}},
        {"<color=red>a</color><color=#zzzzzz>b</color>",
         {{"a", false, Color::Rgb8(255, 0, 0)}, {"<color=#zzzzzz>b", false, base}}},
        {"1 < 2 <i>and</i> <size=40>big</size>", {{"1 < 2 and big", false, base}}},
        {"</b></color>stray closers", {{"stray closers", false, base}}},
    };
    for (const Case& c : cases) {
        const std::vector<TextSpan> spans = TextLayout::ParseRich(c.rich, base, false);
        // Must be fatal: the loop below indexes c.spans by the parsed count, which would run past
        // its end if the parser gave too many spans.
        ASSERT_EQ(spans.size(), c.spans.size()) << c.rich;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.spans[i].text) << c.rich;
            EXPECT_EQ(spans[i].bold, c.spans[i].bold) << c.rich;
            EXPECT_EQ(spans[i].color, c.spans[i].color) << c.rich;
        }
    }
}

namespace {
// Members are initialised in the order they are declared, and each one here uses the one before
// it, so the order can't change.
struct Measurer {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    TextCache cache{renderer};
    ~Measurer() {
        // The software renderer draws into the surface, so it has to go before the surface does.
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

// Numbers are compared exactly, with no tolerance. A failed ASSERT leaves only this helper, so the
// calling test still goes on to its next case.
void ExpectSame(const TextBlock& a, const TextBlock& b, const std::string& what) {
    EXPECT_EQ(a.lineHeight, b.lineHeight) << what;
    EXPECT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.lines.size(), b.lines.size()) << what;
    for (std::size_t l = 0; l < a.lines.size(); ++l) {
        EXPECT_EQ(a.lines[l].width, b.lines[l].width) << what << " line " << l;
        ASSERT_EQ(a.lines[l].pieces.size(), b.lines[l].pieces.size()) << what << " line " << l;
        for (std::size_t p = 0; p < a.lines[l].pieces.size(); ++p) {
            const TextPiece &x = a.lines[l].pieces[p], &y = b.lines[l].pieces[p];
            EXPECT_EQ(x.text, y.text) << what;
            EXPECT_EQ(x.bold, y.bold) << what;
            EXPECT_EQ(x.color, y.color) << what;
            EXPECT_EQ(x.x, y.x) << what;
            EXPECT_EQ(x.width, y.width) << what;
        }
    }
}
}  // namespace

// Laying out into a block that held other text (more or fewer lines and pieces, kept
// among its spares) gives what a fresh block gets; broken lines keep within the width (but for a word wider
// than it) and neither start nor end with spaces.
TEST(TextLayout, ALayoutIntoAKeptBlockIsTheFreshLayout) {
    Measurer m;
    const Color base = Color::White();
    struct Case {
        const char* text;
        float maxWidth;
        float hAlign;
    };
    const Case cases[] = {
        {"<b>BEST</b> 1200", 0.0f, 0.5f},
        {"Tap and hold to move the paddle, let go to stop it", 140.0f, 0.0f},
        {"one\ntwo lines\n\nand <color=red>a red word</color> after a gap", 0.0f, 1.0f},
        {"Extraordinarily long words overflow", 60.0f, 0.5f},
        {"  leading and   inner   spaces  ", 90.0f, 0.0f},
        {"", 0.0f, 0.5f},
        {"<b>a</b><color=#00ff00>b</color>c d <b>e f</b>", 25.0f, 0.5f},
    };
    TextBlock kept;
    kept.Reserve(2, 32);  // as a label reserves room, the reserved lines taken and given back
    std::vector<TextSpan> spans;
    // In the second round the first case also meets leftovers, those of the last case; in the
    // first round it found only reserved room.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            TextLayout::ParseRichInto(spans, c.text, base, false);
            TextLayout::LayOutInto(kept, spans, 20, c.maxWidth, 1.2f, 0.0f, c.hAlign, m.cache);
            const TextBlock fresh = TextLayout::LayOut(TextLayout::ParseRich(c.text, base, false), 20,
                                                       c.maxWidth, 1.2f, 0.0f, c.hAlign, m.cache);
            ExpectSame(kept, fresh, c.text);
            if (c.maxWidth <= 0.0f) continue;
            for (std::size_t l = 0; l < fresh.lines.size(); ++l) {
                const TextLine& line = fresh.lines[l];
                // A blank line has no pieces, and front() or back() on an empty vector is
                // undefined.
                if (line.pieces.empty()) continue;
                const std::string& first = line.pieces.front().text;
                const std::string& last = line.pieces.back().text;
                // The text's own leading spaces may stay on the first line and its trailing ones
                // on the last, so only the ends made by a break are checked.
                if (l > 0) {
                    EXPECT_NE(first.front(), ' ') << c.text << " line " << l;
                }
                if (l + 1 < fresh.lines.size()) {
                    EXPECT_NE(last.back(), ' ') << c.text << " line " << l;
                }
                // Only a line of one piece without a space may be too wide, such as
                // "Extraordinarily" at 60. A word made of several pieces gets no such exemption:
                // "abc" in the last case is three pieces and must fit in 25.
                const bool oneWord = line.pieces.size() == 1 && first.find(' ') == std::string::npos;
                if (!oneWord) {
                    EXPECT_LE(line.width, c.maxWidth) << c.text << " line " << l;
                }
            }
        }
    }
}
