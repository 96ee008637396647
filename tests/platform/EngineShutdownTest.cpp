/*
 * Ends engines in different ways and checks that nothing of one reaches the next. A test builds an
 * Engine in an inner block, lets the closing brace end it, then looks at what remains: a log, the
 * random generator, the trace sinks or the service settings. Systems of type Witness write into a
 * log owned by the test, so that log is declared ahead of the engine and read after it is gone.
 * Engines may also be nested, and the newest one alive is the current one, whose settings the
 * static calls read and change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "platform/automation/ServiceControls.h"

// What one run leaves in the engine goes with it: the next engine, test or run in the same
// process starts from nothing.

namespace {
// Keeps the names as strings of its own, so they can be read after the events and the engine are
// gone.
struct Collector final : TraceSink {
    std::vector<std::string> names;
    void OnTraceEvent(const TraceEvent& e) override { names.push_back(e.Name()); }
};

/// Notes its own destruction and whether the systems added before it were still there; one
/// that `waits` says so when its end begins, as a device closed on a thread of its own does.
struct Witness final : EngineSystem {
    Witness(std::vector<std::string>& log, std::string name, Engine& engine, bool waits = false)
        : log(log), name(std::move(name)), engine(engine), waits(waits) {}
    // The lookup must no longer hold the system being destroyed, or it would find itself and "is
    // the last" could not be logged.
    ~Witness() override {
        log.push_back(name +
                      (engine.FindSystem<Witness>() != nullptr ? " sees an older one" : " is the last"));
    }
    // The answer decides the place in the order of destruction: true puts this system after those
    // that returned false.
    bool BeginShutdown() override {
        log.push_back(name + " begins");
        return waits;
    }
    std::vector<std::string>& log;
    std::string name;
    Engine& engine;
    bool waits;
};
}  // namespace

TEST(EngineShutdown, SystemsGoTheLastAddedFirstWhileTheOlderOnesAreStillWhole) {
    std::vector<std::string> log;
    {
        Engine engine;
        engine.AddSystem(std::make_unique<Witness>(log, "first", engine));
        engine.AddSystem(std::make_unique<Witness>(log, "second", engine));
    }
    // Every system begins its shutdown, in the order added, before the first one is destroyed;
    // destruction then runs in reverse.
    EXPECT_EQ(log, (std::vector<std::string>{"first begins", "second begins", "second sees an older one",
                                             "first is the last"}));
}

TEST(EngineShutdown, ASystemThatWaitsForItsEndGoesAfterTheOthersSoTheWaitsOverlap) {
    std::vector<std::string> log;
    {
        Engine engine;
        engine.AddSystem(std::make_unique<Witness>(log, "video", engine));
        engine.AddSystem(std::make_unique<Witness>(log, "audio", engine, true));
        engine.AddSystem(std::make_unique<Witness>(log, "input", engine));
    }
    // The waiting one is already out of the lookup when "video" goes, so "video" finds no other
    // Witness although "audio" is destroyed after it.
    EXPECT_EQ(
        log, (std::vector<std::string>{"video begins", "audio begins", "input begins",
                                       "input sees an older one", "video is the last", "audio is the last"}));
}

namespace {
struct Held final : EngineSystem {
    int value = 0;
};
}  // namespace

TEST(EngineShutdown, OwnSystemMakesTheOneOnFirstUseAndItGoesWithItsEngine) {
    {
        Engine engine;
        engine.OwnSystem<Held>().value = 3;
        EXPECT_EQ(engine.OwnSystem<Held>().value, 3);
        EXPECT_EQ(&engine.OwnSystem<Held>(), engine.FindSystem<Held>());
    }
    Engine next;
    // Has to come before OwnSystem, which would make a Held and so hide whether one had been left
    // over.
    EXPECT_EQ(next.FindSystem<Held>(), nullptr);
    EXPECT_EQ(next.OwnSystem<Held>().value, 0);
}

TEST(EngineShutdown, TheRandomGeneratorStartsAfreshWithTheNextEngine) {
    // Puts the generator in its starting state whatever ran earlier in the process, so that
    // `fresh` is a fair reference.
    Random::Reset();
    std::vector<int> fresh;
    for (int i = 0; i < 8; ++i) fresh.push_back(Random::Range(0, 1000000));
    {
        Engine engine;
        // A seed and a few draws move the generator well away from its starting state; without
        // them the comparison would prove nothing.
        Random::Seed(12345);
        for (int i = 0; i < 3; ++i) Random::Range(0, 10);
    }
    Engine next;
    std::vector<int> again;
    for (int i = 0; i < 8; ++i) again.push_back(Random::Range(0, 1000000));
    EXPECT_EQ(again, fresh);
}

TEST(EngineShutdown, AnInnerEngineLeavesTheGeneratorOfTheOuterOneAlone) {
    Engine outer;
    Random::Seed(4);
    Random::Range(0, 1000000);
    const int second = Random::Range(0, 1000000);
    // Seeding again and dropping one draw puts the generator just before the draw kept in
    // `second`, so the inner engine comes and goes between the two.
    Random::Seed(4);
    Random::Range(0, 1000000);
    { Engine inner; }
    EXPECT_EQ(Random::Range(0, 1000000), second);
}

TEST(EngineShutdown, EnginesLeaveTheCurrentEngineStackInAnyOrder) {
    // Each order in which three engines end; after each end the current engine is the newest
    // one still alive.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                                  {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    // With {1, 0, 2}, engine 2 stays current after 1 and after 0 have gone, and none is left after
    // 2. With {2, 1, 0}, the current one falls back to 1, then to 0.
    for (const auto& order : orders) {
        std::vector<std::unique_ptr<Engine>> engines;
        for (int i = 0; i < 3; ++i) engines.push_back(std::make_unique<Engine>());
        std::string ends;
        for (int gone : order) {
            engines[gone].reset();
            ends += std::to_string(gone);
            const Engine* newest = nullptr;
            // The vector is in order of creation, so the last entry not yet reset is the newest
            // engine alive.
            for (const auto& e : engines) {
                if (e) newest = e.get();
            }
            ASSERT_EQ(Engine::HasCurrent(), newest != nullptr) << "after " << ends;
            if (newest != nullptr) {
                EXPECT_EQ(&Engine::Current(), newest) << "after " << ends;
            }
        }
    }
    EXPECT_FALSE(Engine::HasCurrent());
}

TEST(EngineShutdown, ASinkLeftAttachedIsNamedAndDroppedWithTheLastEngine) {
    Collector left;
    // Starts before the engine does, since the message is expected while that engine ends.
    testing::internal::CaptureStderr();
    {
        Engine engine;
        Trace::AddSink(&left);
        Trace::Write("during");
    }
    const std::string said = testing::internal::GetCapturedStderr();
    Trace::Write("after");
    EXPECT_EQ(left.names, (std::vector<std::string>{"during"}));
    EXPECT_FALSE(Trace::Active());
#ifndef NDEBUG
    // Only builds with assertions on are held to the message. It spells out the type, so renaming
    // Collector or moving it out of the unnamed namespace fails here.
    EXPECT_NE(said.find("a trace sink of type (anonymous namespace)::Collector is still attached"),
              std::string::npos)
        << said;
#endif
}

TEST(EngineShutdown, ServiceSettingsBelongToTheEngineTheyWereGivenIn) {
    {
        Engine engine;
        ServiceControls::SetAdsReady(false);
        ServiceControls::SetGamesSignedIn(false);
        // The setting is an optional: one that holds false equals false, while an empty one does
        // not. Writing !AdsReady() would accept either an empty one or none at all.
        EXPECT_EQ(ServiceControls::AdsReady(), false);
        {
            Engine inner;
            EXPECT_FALSE(ServiceControls::AdsReady().has_value()) << "a new engine starts from the defaults";
        }
        EXPECT_EQ(ServiceControls::AdsReady(), false) << "the outer engine keeps its own";
    }
    Engine next;
    EXPECT_FALSE(ServiceControls::AdsReady().has_value());
    EXPECT_FALSE(ServiceControls::GamesSignedIn().has_value());
}
