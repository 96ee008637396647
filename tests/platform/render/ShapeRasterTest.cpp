#include <gtest/gtest.h>

#include "platform/render/ShapeRaster.h"

// The off switches: the speaker and the note struck through, with a gap either side of the
// stroke, so "off" reads from the shape and not only from a dimmer colour.
TEST(ShapeRaster, OffIconsAreTheIconStruckThroughWithAGap) {
    constexpr float kSize = 200.0f;  // picture pixels; the icon spans ±100
    struct Case {
        SpriteShape on, off;
    };
    for (const Case c : {Case{SpriteShape::Speaker, SpriteShape::SpeakerOff},
                         Case{SpriteShape::Note, SpriteShape::NoteOff}}) {
        const auto at = [&](SpriteShape s, float x, float y) {
            return ShapeRaster::Distance(ShapeStyle{s}, kSize, kSize, x, y);
        };
        // Far along the stroke, where neither icon has anything: only the struck one is filled.
        EXPECT_GT(at(c.on, 80.0f, -80.0f), 0.0f);
        EXPECT_LT(at(c.off, 80.0f, -80.0f), 0.0f);
        // Just beside the stroke, over the icon's body: the gap leaves it empty.
        int gapsFound = 0;
        for (float t = -60.0f; t <= 60.0f; t += 10.0f) {
            const float x = t + 14.0f, y = -t + 14.0f;  // 20 px off the stroke's line
            if (at(c.on, x, y) < 0.0f && at(c.off, x, y) > 0.0f) ++gapsFound;
        }
        EXPECT_GT(gapsFound, 0) << "no gap between the stroke and the icon";
        // Away from the stroke the icon is unchanged.
        EXPECT_FLOAT_EQ(at(c.on, -60.0f, -60.0f), at(c.off, -60.0f, -60.0f));
    }
}
