#include <gtest/gtest.h>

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
        ASSERT_EQ(spans.size(), c.spans.size()) << c.rich;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.spans[i].text) << c.rich;
            EXPECT_EQ(spans[i].bold, c.spans[i].bold) << c.rich;
            EXPECT_EQ(spans[i].color, c.spans[i].color) << c.rich;
        }
    }
}
