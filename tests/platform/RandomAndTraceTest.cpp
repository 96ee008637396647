/*
 * Checks the random number ranges and the trace events that are handed to sinks as JSON text. The
 * random tests seed the generator first, so a failure can be repeated. The trace tests go from the
 * decision whether to build an event at all down to the escaping of single bytes.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/Random.h"
#include "platform/Trace.h"

TEST(Random, IntegerRangeIsHalfOpenAndReachesEveryValue) {
    Random::Seed(7);
    std::set<int> seen;
    // Ten values over 2000 draws: the chance that a fair generator misses one is negligible, and
    // the fixed seed makes the outcome the same on each run.
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(5, 15);
        ASSERT_GE(v, 5);
        ASSERT_LT(v, 15);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(Random::Range(3, 3), 3);  // an empty range gives its start
}

TEST(Random, FloatRangeIsClosedAndTheSameSeedRepeatsTheDraws) {
    Random::Seed(99);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) {
        const float v = Random::Range(-0.355f, 0.355f);
        ASSERT_GE(v, -0.355f);
        ASSERT_LE(v, 0.355f);
        first.push_back(v);
    }
    // Seeding again restarts the sequence, so the draws must match bit for bit and are compared
    // without a tolerance.
    Random::Seed(99);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Random::Range(-0.355f, 0.355f), first[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

namespace {
// Keeps copies of the events, so they can be examined after Write has returned.
struct Collector final : TraceSink {
    std::vector<TraceEvent> events;
    void OnTraceEvent(const TraceEvent& e) override { events.push_back(e); }
};
}  // namespace

TEST(Trace, WritesNothingWithoutASinkAndEscapesText) {
    int filled = 0;
    Trace::Write("x", [&](TraceEvent&) { ++filled; });
    EXPECT_EQ(filled, 0);  // no sink: the event is not even built

    Collector c;
    Trace::AddSink(&c);
    Trace::Write("share", [](TraceEvent& e) {
        e.Field("message", "line 1\nsays \"hi\"\\").Field("n", 12).Field("x", 0.25f).Field("ok", true);
    });
    // Trace was given a pointer to a local object, so the sink has to be removed before the test
    // can end, and before the assertion below can return early.
    Trace::RemoveSink(&c);
    ASSERT_EQ(c.events.size(), 1u);
    const TraceEvent& e = c.events[0];
    EXPECT_EQ(e.Name(), "share");
    // Values are stored as finished JSON: the text has its quotes, and the line feed, inner quotes
    // and backslash are escaped.
    EXPECT_EQ(*e.Find("message"), "\"line 1\\nsays \\\"hi\\\"\\\\\"");
    EXPECT_EQ(*e.Find("n"), "12");
    EXPECT_EQ(*e.Find("x"), "0.25");
    EXPECT_EQ(*e.Find("ok"), "true");
    // A tiny negative number rounds to zero and must not leave a minus sign behind.
    EXPECT_EQ(TraceEvent::Number(-0.0000001), "0");
    // JSON has no way to write infinity, so it becomes null.
    EXPECT_EQ(TraceEvent::Number(1.0 / 0.0), "null");
}

TEST(Trace, KeepsWellFormedUtf8AndWritesEachBrokenByteAsTheReplacementCharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"a stray continuation byte", "a\x80z", "\"a\\ufffdz\""},
        {"bytes no sequence starts with", "\xFF\xFE", "\"\\ufffd\\ufffd\""},
        {"an overlong slash", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
        {"an overlong three-byte form", "\xE0\x80\xAF", "\"\\ufffd\\ufffd\\ufffd\""},
        {"a surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
        {"cut short at the end", "ok\xE2\x82", "\"ok\\ufffd\\ufffd\""},
        {"a lead byte before ASCII", "\xC3(", "\"\\ufffd(\""},
    };
    for (const Case& c : cases) EXPECT_EQ(TraceEvent::Quote(c.text), c.json) << c.name;
}
