// Where the window opens: the largest of the picture's shape that fits a display with its
// frame, and the file that keeps it between runs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/video/WindowPlacement.h"

// Checks window placement as plain arithmetic and text, without opening a window: the usable area,
// frame and displays are passed in as values. The rectangle chosen by Largest must also pass Fits
// on the same area, and the text from Format must come back unchanged through Parse. Rectangles
// give x, y, width and height of the part inside the frame.
TEST(WindowFit, TheLargestWindowOfThePictureShapeWhoseFrameFitsCentredInTheUsableArea) {
    struct Case {
        const char* what;
        DesktopRect usable;
        FrameBorders frame;
        DesktopRect expected;
    };
    const FrameBorders titleBar{24, 1, 1, 1};
    // In the first row 768 - 24 - 1 leaves a height of 743, and 743 * 540 / 960 rounds down to a
    // width of 417. The framed width of 419 centres at 473, so the inside starts at 474.
    const Case cases[] = {
        {"a 1366x768 laptop", {0, 0, 1366, 768}, titleBar, {474, 24, 417, 743}},
        {"a laptop with a panel at the top", {0, 27, 1366, 741}, titleBar, {482, 51, 402, 716}},
        {"a tall display: the picture's own size", {0, 0, 1920, 1200}, titleBar, {690, 131, 540, 960}},
        {"a display beside another", {1920, 0, 1920, 1080}, titleBar, {2610, 71, 540, 960}},
        {"narrower than the picture's shape", {0, 0, 300, 900}, {}, {0, 183, 300, 533}},
        {"no frame", {0, 0, 1366, 768}, {}, {467, 0, 432, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DesktopRect r = WindowFit::Largest(c.usable, c.frame, 540, 960);
        EXPECT_EQ(r, c.expected) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        // Rounding the width down by less than a pixel moves this difference by less than 960:
        // 417x743 gives 400320 against 401220, which is 900 apart.
        EXPECT_LT(std::abs(r.w * 960 - r.h * 540), 960) << "the picture's shape, to a pixel";
        EXPECT_TRUE(WindowFit::Fits(r, c.frame, {c.usable}));
    }
}

TEST(WindowFit, ARememberedPlaceFitsOnlyWhereItsFrameLiesInsideADisplay) {
    const std::vector<DesktopRect> displays = {{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
    const FrameBorders frame{24, 1, 1, 1};
    EXPECT_TRUE(WindowFit::Fits({100, 30, 400, 700}, frame, displays));
    EXPECT_TRUE(WindowFit::Fits({1500, 100, 540, 960}, frame, displays)) << "on the second display";
    // The frame is measured too: y 10 less the 24 of title bar is -14.
    EXPECT_FALSE(WindowFit::Fits({100, 10, 400, 700}, frame, displays)) << "title bar above the top";
    EXPECT_FALSE(WindowFit::Fits({100, 30, 540, 960}, frame, {displays[0]})) << "taller than the display";
    EXPECT_FALSE(WindowFit::Fits({1200, 30, 400, 700}, frame, displays)) << "across two displays";
    EXPECT_FALSE(WindowFit::Fits({3000, 30, 400, 700}, frame, {displays[0]})) << "on a display now gone";
    EXPECT_FALSE(WindowFit::Fits({0, 0, 0, 0}, {}, displays));
}

TEST(WindowFit, TheKeptStateReadsBackAndAnythingElseIsNoState) {
    // The negative x makes sure a sign survives the text form.
    const WindowState state{{-20, 35, 402, 715}, true};
    const std::optional<WindowState> back = WindowFit::Parse(WindowFit::Format(state));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->area, state.area);
    EXPECT_TRUE(back->fullscreen);
    EXPECT_EQ(WindowFit::Format(state), "x -20\ny 35\nwidth 402\nheight 715\nfullscreen 1\nend\n");
    // Parse takes a whole state or none: a missing end line, a zero width, a word for a number or
    // an unknown key each refuse the text.
    for (const char* text : {"", "x 1\ny 2\nwidth 3\nheight 4\nfullscreen 0\n",
                             "x 1\ny 2\nwidth 0\nheight 4\nfullscreen 0\nend\n",
                             "x 1\ny 2\nwidth 3\nheight four\nfullscreen 0\nend\n",
                             "x 1\ny 2\nwidth 3\nheight 4\ndepth 5\nend\n", "x 1\ny 2\nend\n"}) {
        EXPECT_FALSE(WindowFit::Parse(text).has_value()) << text;
    }
}
