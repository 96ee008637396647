/*
 * Drives an Engine frame by frame and checks when routines, delayed calls and fixed steps run. A
 * component starts a coroutine under a name with StartRoutine, or asks with Invoke for an
 * operation it has registered; both then advance only inside Engine::Frame. Log entries such as
 * "after@4" carry the frame number, so a test can pin the exact frame. The last part checks that
 * the storage of ended coroutines is used again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Trace.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;

struct Waiter final : Component {
    std::vector<std::string> log;
    // Invoke finds operations by this text, so a name not registered here cannot be called.
    Waiter() { DefineOperation("Ping", &Waiter::Ping); }
    void Ping() { log.push_back("ping@" + std::to_string(Time::frameCount())); }

    Routine WaitSeconds(double s) {
        log.push_back("begin@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds{s};
        log.push_back("after@" + std::to_string(Time::frameCount()));
    }
    // Has no end of its own; it runs until it is stopped or its component goes.
    Routine EndOfFrameLoop() {
        for (;;) {
            co_await WaitForEndOfFrame{};
            log.push_back("eof@" + std::to_string(Time::frameCount()));
        }
    }
    // The tag is taken by value because the coroutine outlives the call: a reference to the
    // caller's temporary string would dangle after the first wait. The zero wait gives one log
    // entry a frame.
    Routine Forever(std::string tag) {
        for (;;) {
            co_await WaitForSeconds{0.0};
            log.push_back(tag);
        }
    }
};

// The order of the members matters: the object is made in the engine's scene and the component on
// that object, so `engine` has to come first. Both references are good only while the engine keeps
// the object.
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
    // The entry is there before another frame has run, so StartRoutine itself carries the routine
    // to its first wait.
    EXPECT_EQ(f.w.log, (std::vector<std::string>{"begin@1"}));
    f.Frames(2);
    EXPECT_EQ(f.w.log.size(), 1u);
    f.Frames(1);
    // Started in frame 1, it is due 0.05 s later. Frame 3 is only 2/60 s on, about 0.033, and
    // frame 4 reaches 3/60.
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
    // Drops what the first frame logged, so the two frames that follow show "b" alone, once each.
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
    // The end-of-frame loop has run in all 30 frames, although game time stood still.
    EXPECT_EQ(f.w.log.back(), "eof@30");
    EXPECT_TRUE(std::none_of(f.w.log.begin(), f.w.log.end(),
                             [](const std::string& s) { return s.rfind("after", 0) == 0; }));
    f.engine.SetTimeScale(1.0f);
    f.Frames(1);
    // Searches the whole log, since the end-of-frame loop also writes in frame 31 and the last
    // entry need not be this one.
    EXPECT_TRUE(
        std::any_of(f.w.log.begin(), f.w.log.end(), [](const std::string& s) { return s == "after@31"; }));
}

TEST(Routines, DeactivationEndsThemAndReactivationDoesNotRevive) {
    Fixture f;
    f.w.StartRoutine("A", f.w.Forever("a"));
    f.Frames(1);
    f.object.SetActive(false);
    // Checked before another frame runs: deactivation ends routines at once, not at the next
    // update.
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
    // Asks the engine for the count because the component went with its object, so `f.w` and
    // `f.object` must not be used here.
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
    // Five frames pass up to frame 6, then ten frozen ones up to 16 add nothing, and the sixth
    // counted frame is 17. The object is inactive throughout. A single entry after frame 18 shows
    // that the call does not repeat.
    EXPECT_EQ(f.w.log[0], "ping@17");
}

namespace {
/// Notes every ping in a log that outlives it, and asks for pings from its own Update.
struct Pinger final : Component {
    // Belongs to the test and must be set before the first ping.
    std::vector<std::string>* log = nullptr;
    // No frame has this number, so by default Update asks for nothing.
    int invokeAtFrame = -1;
    float delay = 0.0f;
    Pinger() { DefineOperation("Ping", &Pinger::Ping); }
    void Ping() { log->push_back("ping@" + std::to_string(Time::frameCount())); }
    void Update() override {
        if (static_cast<int>(Time::frameCount()) == invokeAtFrame) Invoke("Ping", delay);
    }
};

struct Errors final : TraceSink {
    std::vector<std::string> messages;
    Errors() { Trace::AddSink(this); }
    ~Errors() override { Trace::RemoveSink(this); }
    void OnTraceEvent(const TraceEvent& e) override {
        if (e.Name() != "error") return;
        const std::string* message = e.Find("message");
        messages.push_back(message != nullptr ? *message : "(no message)");
    }
};
}  // namespace

TEST(DelayedCalls, AreDroppedWhenTheComponentIsDestroyed) {
    std::vector<std::string> log;
    Engine engine;
    GameObject& object = engine.CurrentScene().CreateObject("o");
    Pinger& p = *object.AddComponent<Pinger>();
    p.log = &log;
    GameObject& other = engine.CurrentScene().CreateObject("other");
    Pinger& q = *other.AddComponent<Pinger>();
    q.log = &log;
    engine.Frame(kFrame);
    p.Invoke("Ping", 0.0f);
    // Asked for after frame 1 and due in frame 4, while its object is destroyed after frame 3.
    q.Invoke("Ping", 0.05f);
    // Destroyed between frames, and in a frame before its call comes due: the object stays
    // until that frame's end, its calls go at once.
    engine.CurrentScene().Destroy(object);
    for (int i = 0; i < 2; ++i) engine.Frame(kFrame);
    engine.CurrentScene().Destroy(other);
    // Runs well past frame 4, so a call that had been kept would have shown itself.
    for (int i = 0; i < 5; ++i) engine.Frame(kFrame);
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST(DelayedCalls, NeverRunInTheFrameThatAskedForThem) {
    // (delay, frame asked in, frame of the call): a call of no delay, or of less than what is
    // left of the frame, waits for the next frame.
    const struct {
        float delay;
        int expectedFrame;
    } cases[] = {{0.0f, 4}, {0.001f, 4}, {1.0f / 60.0f, 4}, {0.05f, 6}};
    // Each case has its own engine, so frame numbers start over. The request comes from Update in
    // frame 3: 0.05 s is three frames, which gives 6, and the shorter delays all give 4. Running
    // eight frames also shows that the call comes just once.
    for (const auto& c : cases) {
        std::vector<std::string> log;
        Engine engine;
        Pinger& p = *engine.CurrentScene().CreateObject("o").AddComponent<Pinger>();
        p.log = &log;
        p.invokeAtFrame = 3;
        p.delay = c.delay;
        for (int i = 0; i < 8; ++i) engine.Frame(kFrame);
        EXPECT_EQ(log, (std::vector<std::string>{"ping@" + std::to_string(c.expectedFrame)}))
            << "delay " << c.delay;
    }
}

TEST(DelayedCalls, ANameTheComponentDoesNotDefineIsAnError) {
    Errors errors;
    Fixture f;
    // Misspelt on purpose; the correct call after it must still run, and only one error may be
    // reported.
    f.w.Invoke("Pnig", 0.0f);
    f.w.Invoke("Ping", 0.0f);
    f.Frames(2);
    EXPECT_EQ(f.w.log, (std::vector<std::string>{"ping@1"}));
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("Pnig"), std::string::npos) << errors.messages[0];
    EXPECT_NE(errors.messages[0].find("Waiter"), std::string::npos) << errors.messages[0];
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
    // Ten seconds would be 500 steps of 0.02 s, but a single frame runs five at most.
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

namespace {
struct Counter final : Component {
    std::vector<const void*> frames;  // where each run's local lives
    std::vector<int> firstSeen;       // the local's value as each run began
    Routine Count(int from, int steps) {
        int n = from;
        // The local is used across a wait, so it lives in the coroutine's own storage and its
        // address tells which storage a run was given. The addresses are only compared, never
        // followed.
        frames.push_back(&n);
        firstSeen.push_back(n);
        for (int i = 0; i < steps; ++i) {
            co_await NextFrame{};
            // Leaves a changed value behind, 301 after Count(1, 3), so a later run that began with
            // old contents would be noticed.
            n += 100;
        }
    }
};
}  // namespace

TEST(Routines, AStartedRoutineReusesTheStorageOfOneThatEndedAndStartsFresh) {
    Engine engine;
    GameObject& object = engine.CurrentScene().CreateObject("o");
    auto& c = *object.AddComponent<Counter>();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    };
    c.StartRoutine("Count", c.Count(1, 3));
    frames(5);  // finished; its storage is kept
    ASSERT_EQ(c.RunningRoutines("Count"), 0);
    // Taken as a starting point, since earlier tests in the process may have left storage too;
    // hence "at least one" below.
    const std::size_t kept = RoutineFrames::KeptCount();
    EXPECT_GE(kept, 1u);

    c.StartRoutine("Again", c.Count(7, 2));
    ASSERT_EQ(c.frames.size(), 2u);
    EXPECT_EQ(c.frames[1], c.frames[0]) << "the ended routine's storage is taken again";
    EXPECT_EQ(c.firstSeen[1], 7) << "nothing of the old run's local is left";
    EXPECT_EQ(RoutineFrames::KeptCount(), kept - 1);
    // Two at once of the same kind each have their own; stopping one while it waits gives
    // its storage back as well.
    c.StartRoutine("Other", c.Count(9, 10));
    EXPECT_NE(c.frames[2], c.frames[1]);
    EXPECT_EQ(c.RunningRoutines("Again"), 1);
    EXPECT_EQ(c.RunningRoutines("Other"), 1);
    // "Again" has two steps and "Other" ten, so both are still waiting here and the stop really
    // cuts one short.
    c.StopRoutine("Other");
    frames(1);
    EXPECT_EQ(c.RunningRoutines("Other"), 0);
    EXPECT_EQ(c.RunningRoutines("Again"), 1) << "a reused entry keeps its own name";
    frames(3);
    EXPECT_EQ(c.RunningRoutines("Again"), 0);
    c.StartRoutine("Third", c.Count(0, 1));
    // Both are free by now, and the test does not fix which of the two is handed out first.
    EXPECT_TRUE(c.frames[3] == c.frames[1] || c.frames[3] == c.frames[2]);
    EXPECT_EQ(c.firstSeen[3], 0);
    EXPECT_EQ(c.RunningRoutines("Third"), 1);
}
