#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Engine.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;

struct Waiter final : Component {
    std::vector<std::string> log;
    Waiter() { DefineOperation("Ping", &Waiter::Ping); }
    void Ping() { log.push_back("ping@" + std::to_string(Time::frameCount())); }

    Routine WaitSeconds(double s) {
        log.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds{s};
        log.push_back("after@" + std::to_string(Time::frameCount()));
    }
    Routine EndOfFrameLoop() {
        for (;;) {
            co_await WaitForEndOfFrame{};
            log.push_back("eof@" + std::to_string(Time::frameCount()));
        }
    }
    Routine Forever(std::string tag) {
        for (;;) {
            co_await WaitForSeconds{0.0};
            log.push_back(tag);
        }
    }
};

struct Fixture {
    Engine engine;
    GameObject& object = engine.CurrentScene().CreateObject("o");
    Waiter& w = *object.AddComponent<Waiter>();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
};
}  // namespace

TEST(Routines, RunAtOnceToTheFirstWaitAndResumeAtTheFirstFrameWhoseTimeHasPassed) {
    Fixture f;
    f.Frames(1);                                      // frame 1
    f.w.StartRoutine("Wait", f.w.WaitSeconds(0.05));  // 3 frames of 1/60
    EXPECT_EQ(f.w.log, (std::vector<std::string>{"begin@1"}));
    f.Frames(2);
    EXPECT_EQ(f.w.log.size(), 1u);
    f.Frames(1);
    EXPECT_EQ(f.w.log.back(), "after@4");
    EXPECT_EQ(f.w.RunningRoutines("Wait"), 0);
}

TEST(Routines, AZeroWaitResumesInTheNextFrameNotTheSameOne) {
    Fixture f;
    f.Frames(1);
    f.w.StartRoutine("Wait", f.w.WaitSeconds(0.0));
    EXPECT_EQ(f.w.log.size(), 1u);
    f.Frames(1);
    EXPECT_EQ(f.w.log.back(), "after@2");
}

TEST(Routines, StopByNameEndsOnlyThatName) {
    Fixture f;
    f.w.StartRoutine("A", f.w.Forever("a"));
    f.w.StartRoutine("A", f.w.Forever("a2"));
    f.w.StartRoutine("B", f.w.Forever("b"));
    EXPECT_EQ(f.w.RunningRoutines("A"), 2);
    f.Frames(1);
    f.w.StopRoutine("A");
    f.w.log.clear();
    f.Frames(2);
    EXPECT_EQ(f.w.log, (std::vector<std::string>{"b", "b"}));
    EXPECT_EQ(f.w.RunningRoutines("A"), 0);
}

TEST(Routines, TimeScaleZeroFreezesSecondsButNotEndOfFrameWaits) {
    Fixture f;
    f.w.StartRoutine("Wait", f.w.WaitSeconds(0.01));
    f.w.StartRoutine("Eof", f.w.EndOfFrameLoop());
    f.engine.SetTimeScale(0.0f);
    f.Frames(30);
    EXPECT_EQ(std::count(f.w.log.begin(), f.w.log.end(), std::string("after@1")), 0);
    EXPECT_EQ(f.w.log.back(), "eof@30");
    EXPECT_TRUE(std::none_of(f.w.log.begin(), f.w.log.end(),
                             [](const std::string& s) { return s.rfind("after", 0) == 0; }));
    f.engine.SetTimeScale(1.0f);
    f.Frames(1);
    EXPECT_TRUE(
        std::any_of(f.w.log.begin(), f.w.log.end(), [](const std::string& s) { return s == "after@31"; }));
}

TEST(Routines, DeactivationEndsThemAndReactivationDoesNotRevive) {
    Fixture f;
    f.w.StartRoutine("A", f.w.Forever("a"));
    f.Frames(1);
    f.object.SetActive(false);
    EXPECT_EQ(f.w.RunningRoutines("A"), 0);
    f.object.SetActive(true);
    f.w.log.clear();
    f.Frames(2);
    EXPECT_TRUE(f.w.log.empty());
}

TEST(Routines, DestroyingTheObjectEndsThemAtTheEndOfTheFrame) {
    Fixture f;
    f.w.StartRoutine("A", f.w.Forever("a"));
    f.engine.CurrentScene().Destroy(f.object);
    f.Frames(1);
    EXPECT_EQ(f.engine.RoutineCount(), 0u);
}

TEST(DelayedCalls, SurviveDeactivationAndCountGameTime) {
    Fixture f;
    f.Frames(1);
    f.w.Invoke("Ping", 0.1f);  // six frames of 1/60
    f.object.SetActive(false);
    f.Frames(5);
    EXPECT_TRUE(f.w.log.empty());
    f.engine.SetTimeScale(0.0f);
    f.Frames(10);  // frozen
    EXPECT_TRUE(f.w.log.empty());
    f.engine.SetTimeScale(1.0f);
    f.Frames(2);
    ASSERT_EQ(f.w.log.size(), 1u);
    EXPECT_EQ(f.w.log[0], "ping@17");
}

TEST(DelayedCalls, AreDroppedWhenTheComponentIsDestroyed) {
    Fixture f;
    f.w.Invoke("Ping", 0.0f);
    f.engine.CurrentScene().Destroy(f.object);
    f.Frames(3);  // no call into the deleted component (ASan would tell)
    SUCCEED();
}

TEST(Clock, AStallGivesAtMostFiveStepsAndTimeScaleZeroGivesNone) {
    struct Counter final : EngineSystem {
        int steps = 0;
        float lastDt = 0;
        void FixedStep(float dt) override {
            ++steps;
            lastDt = dt;
        }
    };
    Engine engine;
    Counter& c = engine.AddSystem(std::make_unique<Counter>());
    engine.Frame(10.0);
    EXPECT_EQ(c.steps, 5);
    EXPECT_FLOAT_EQ(c.lastDt, 0.02f);
    engine.Frame(0.02);
    EXPECT_EQ(c.steps, 6);  // the stall's surplus was dropped, not carried
    engine.SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) engine.Frame(kFrame);
    EXPECT_EQ(c.steps, 6);
    engine.SetTimeScale(1.0f);
    for (int i = 0; i < 60; ++i) engine.Frame(kFrame);
    EXPECT_EQ(c.steps, 6 + 50);  // one second is 50 steps
    EXPECT_FLOAT_EQ(engine.GetClock().UnscaledDeltaTime(), static_cast<float>(kFrame));
}
