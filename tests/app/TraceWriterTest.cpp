/*
 * Checks the trace from both ends: how TraceWriter turns an event into one line of JSON, and how
 * EventMatch compares fields of that form with the plain text of a pattern.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/EventMatch.h"
#include "app/TraceWriter.h"
#include "platform/Clock.h"

TEST(TraceWriter, WritesFrameTimesAndEventFirstThenFieldsOnOneFlushedLine) {
    Clock clock;
    // The frame lasts half a second, yet the expected line has t at 0.1: game time advances by
    // less than the frame given.
    clock.BeginFrame(0.5);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The real time comes from this function, not from the clock, so rt is exactly 0.25.
        TraceWriter writer(file, false, clock, [] { return 0.25; });
        TraceEvent e("level");
        e.Field("level", 3).Field("secondChance", false).Field("look", "Box_0").Field("x", 1.5f);
        writer.OnTraceEvent(e);
        // Flushed as written: readable before the writer goes away.
        std::rewind(file);
        char buf[256] = {};
        ASSERT_NE(std::fgets(buf, sizeof buf, file), nullptr);
        EXPECT_STREQ(buf,
                     "{\"f\":1,\"t\":0.1,\"rt\":0.25,\"ev\":\"level\",\"level\":3,\"secondChance\":false,"
                     "\"look\":\"Box_0\",\"x\":1.5}\n");
    }
    // Closed after the writer's scope has ended, so the writer never holds a closed file.
    std::fclose(file);
}

TEST(EventMatch, ComparesValuesAsTheTraceWritesThem) {
    struct Case {
        const char* json;
        const char* value;
        bool holds;
    };
    // Numbers compare by value, so 3 equals 3.0 and 03. Strings compare without their quotes and
    // escapes, and case counts. A boolean matches its word, not 1.
    const Case cases[] = {
        {"3", "3", true},
        {"3", "3.0", true},
        {"3", "03", true},
        {"3", "4", false},
        {"0.25", "0.25", true},
        {"3", "three", false},
        {"true", "true", true},
        {"false", "true", false},
        {"true", "1", false},
        {"\"3\"", "3", true},
        {"\"Menu\"", "Menu", true},
        {"\"Menu\"", "menu", false},
        {"\"a\\\"b\"", "a\"b", true},
        {"null", "null", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventMatch::FieldHolds(c.json, c.value), c.holds) << c.json << " vs " << c.value;
    }

    // Both the event name and the field must agree; the two failing events below each miss one of
    // them.
    EventMatch m{"screen", {{"name", "GameOverScreen"}}};
    TraceEvent yes("screen");
    yes.Field("name", "GameOverScreen");
    TraceEvent otherName("active");
    otherName.Field("name", "GameOverScreen");
    TraceEvent missingField("screen");
    EXPECT_TRUE(m.Matches(yes));
    EXPECT_FALSE(m.Matches(otherName));
    EXPECT_FALSE(m.Matches(missingField));
    EXPECT_EQ(m.Describe(), "screen name=GameOverScreen");
}
