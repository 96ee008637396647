#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/FrameDeadlines.h"

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Frames begin on deadlines one interval apart: a wake that comes late (here every wake, by
// a varying part of a millisecond, and one slow frame) does not move the deadlines after it,
// so 60 frames take one second; a stall of more than a frame starts the beat afresh from then
// instead of running the missed frames back to back.
TEST(FrameDeadlines, LateWakesDoNotAddUpAndAStallStartsTheBeatAfresh) {
    const auto interval =
        std::chrono::duration_cast<FrameDeadlines::Span>(std::chrono::duration<double>(1.0 / 60.0));
    const FrameDeadlines::Time start{};
    FrameDeadlines deadlines;
    deadlines.Restart(start);
    FrameDeadlines::Time woke = start, last{};
    for (int frame = 1; frame <= 60; ++frame) {
        // Asked once the last frame's work is done, a few milliseconds after it began.
        const FrameDeadlines::Time asked = woke + milliseconds(frame == 30 ? 17 : 4);
        last = deadlines.Next(asked, interval);
        EXPECT_EQ(last, start + frame * interval) << "frame " << frame;
        woke = std::max(last, asked) + microseconds(100 + 37 * (frame % 7));
    }
    EXPECT_EQ(last - start, 60 * interval) << "no drift over a second of late wakes";
    // A stall of a tenth of a second: the next frame begins at once, the beat from there.
    const FrameDeadlines::Time afterStall = woke + milliseconds(100);
    EXPECT_EQ(deadlines.Next(afterStall, interval), afterStall);
    EXPECT_EQ(deadlines.Next(afterStall + milliseconds(3), interval), afterStall + interval);
}
