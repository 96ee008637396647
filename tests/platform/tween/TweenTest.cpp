/*
 * Checks the easing curves on their own, then tweens driven through whole engine frames. A test
 * starts tweens on scene objects, advances the engine by fixed steps and reads back the transform,
 * the recorded values or the completion count. Because the step is fixed, durations translate into
 * frame counts, and the tests run more frames than a tween needs to show that nothing happens
 * after its end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/tween/Tween.h"

namespace {
constexpr double kStep = 1.0 / 60;

/// Records every value delivered to its "OnOpacityUpdate" operation.
class ValueRecorder final : public Component {
public:
    std::vector<float> values;
    // Value tweens find their receiver by this string, so it must match the name given to
    // Tween::Value or to the "onupdate" key.
    void Awake() override { DefineValueOperation("OnOpacityUpdate", &ValueRecorder::OnOpacityUpdate); }
    void OnOpacityUpdate(float v) { values.push_back(v); }
};

void RunFrames(Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.Frame(kStep);
}
}  // namespace

TEST(Ease, CurvesMatchTheirFormulasAtKnownPoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.0f, 0.0f},   {Ease::Linear, 0.25f, 0.25f},   {Ease::Linear, 1.0f, 1.0f},
        {Ease::BackOut, 0.0f, 0.0f},  {Ease::BackOut, 0.5f, 1.0877f}, {Ease::BackOut, 1.0f, 1.0f},
        {Ease::BackIn, 0.0f, 0.0f},   {Ease::BackIn, 0.5f, -0.0877f}, {Ease::BackIn, 1.0f, 1.0f},
        {Ease::BackOut, -1.0f, 0.0f}, {Ease::BackIn, 2.0f, 1.0f},  // progress is clamped
    };
    for (const Case& c : cases) {
        // The curves mirror each other, BackIn(t) = 1 - BackOut(1 - t): at 0.5 that is 1 - 1.0877
        // = -0.0877.
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-4f) << "t=" << c.t;
    }
}

TEST(Ease, BackOutOvershootsAndBackInDipsByAboutTenPercent) {
    // The starting extremes lie outside what the curves reach on that side, so the first sample
    // replaces bestOut, and lowIn likewise falls from 1 to 0 at t = 0.
    float bestOut = -1.0f, bestOutT = 0.0f, lowIn = 1.0f, lowInT = 0.0f;
    for (int i = 0; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.0f;
        const float out = Easing::Evaluate(Ease::BackOut, t);
        const float in = Easing::Evaluate(Ease::BackIn, t);
        if (out > bestOut) bestOut = out, bestOutT = t;
        if (in < lowIn) lowIn = in, lowInT = t;
    }
    EXPECT_NEAR(bestOut, 1.10f, 0.002f);
    EXPECT_NEAR(bestOutT, 0.58f, 0.01f);
    EXPECT_NEAR(lowIn, -0.10f, 0.002f);
    EXPECT_NEAR(lowInT, 0.42f, 0.01f);
}

TEST(Tween, ValueTweenDeliversEveryFrameAndEndsExactlyOnItsEndValue) {
    Engine engine;
    GameObject& o = engine.CurrentScene().CreateObject("BackLay");
    auto* rec = o.AddComponent<ValueRecorder>();
    int completions = 0;
    Tween::Value(o, 0.0f, 0.35f, "OnOpacityUpdate", TweenOptions(0.5f).OnComplete([&] { ++completions; }));
    RunFrames(engine, 40);

    // 0.5 s at 60 frames a second is 30 values; one either way allows for rounding in the summed
    // time.
    ASSERT_GE(rec->values.size(), 29u);
    ASSERT_LE(rec->values.size(), 31u);
    EXPECT_EQ(rec->values.back(), 0.35f);  // exact, not merely close
    for (std::size_t i = 1; i < rec->values.size(); ++i) EXPECT_GT(rec->values[i], rec->values[i - 1]);
    // The first value comes after one step, 0.35 / 30 or about 0.0117; the start value 0 is not
    // delivered.
    EXPECT_NEAR(rec->values.front(), 0.35f / 30.0f, 1e-4f);  // linear without a curve
    EXPECT_EQ(completions, 1);
}

TEST(Tween, RealTimeTweensRunAtTimeScaleZeroAndGameTimeTweensWait) {
    Engine engine;
    Scene& scene = engine.CurrentScene();
    GameObject& realTime = scene.CreateObject("Content");
    GameObject& gameTime = scene.CreateObject("Other");
    Time::SetTimeScale(0.0f);
    Tween::ScaleFrom(realTime, {0, 0, 0}, TweenOptions(0.35f).Curve(Ease::BackOut).RealTime());
    Tween::ScaleTo(gameTime, {0, 0, 0}, TweenOptions(0.35f));
    EXPECT_EQ(realTime.LocalScale(), Vec3(0, 0, 0));  // the "from" applies at once

    RunFrames(engine, 12);  // 0.2 s: past the curve's overshoot point
    // 0.2 s of 0.35 s is about 0.57 of the way, where BackOut is close to its peak of 1.10.
    EXPECT_GT(realTime.LocalScale().x, 1.0f);
    EXPECT_EQ(gameTime.LocalScale(), Vec3(1, 1, 1));

    RunFrames(engine, 10);
    // 22 frames make about 0.367 s, past the 0.35 s duration, so the real-time tween has ended and
    // is no longer counted, while the other still waits at its start.
    EXPECT_EQ(realTime.LocalScale(), Vec3(1, 1, 1));
    EXPECT_EQ(Tween::Count(realTime), 0);
    EXPECT_EQ(Tween::Count(gameTime), 1);
}

TEST(Tween, MovesWorkOnLocalOrWorldXOnly) {
    Engine engine;
    Scene& scene = engine.CurrentScene();
    GameObject& parent = scene.CreateObject("Window");
    parent.SetLocalPosition({100, 0, 0});
    GameObject& content = scene.CreateObject("WindowContent", &parent);
    content.SetLocalPosition({5, 7, 2});

    // MoveFrom jumps to the given x and travels back to the x the object had, here 5; y and z stay
    // as they were.
    Tween::MoveFrom(content, -600.0f, TweenOptions(0.35f).Curve(Ease::BackOut).Local());
    EXPECT_EQ(content.LocalPosition(), Vec3(-600, 7, 2));
    RunFrames(engine, 30);
    EXPECT_EQ(content.LocalPosition(), Vec3(5, 7, 2));

    Tween::MoveTo(content, 600.0f, TweenOptions(0.2f).Curve(Ease::BackIn));  // world x
    RunFrames(engine, 30);
    EXPECT_NEAR(content.Position().x, 600.0f, 1e-3f);
    // The parent stands at x = 100, so world 600 is local 500.
    EXPECT_NEAR(content.LocalPosition().x, 500.0f, 1e-3f);
    EXPECT_EQ(content.LocalPosition().y, 7.0f);
}

TEST(Tween, NewTweenReplacesRunningOneOfSameProperty) {
    Engine engine;
    GameObject& o = engine.CurrentScene().CreateObject("Content");
    auto* rec = o.AddComponent<ValueRecorder>();
    int firstDone = 0, secondDone = 0;
    Tween::ScaleTo(o, {0, 0, 0}, TweenOptions(1.0f).OnComplete([&] { ++firstDone; }));
    Tween::MoveTo(o, 3.0f, TweenOptions(0.1f));  // another property: runs alongside
    RunFrames(engine, 3);
    // This takes over while the first scale tween is still running. The replaced tween's
    // completion is dropped, not called early, which is why firstDone stays 0.
    Tween::ScaleTo(o, {2, 2, 2}, TweenOptions(0.1f).OnComplete([&] { ++secondDone; }));
    Tween::Value(o, 0, 1, "OnOpacityUpdate", TweenOptions(0.1f));
    // Two value tweens to the same operation count as the same property. The ranges do not
    // overlap, so any value below 5 would betray the first one.
    Tween::Value(o, 5, 6, "OnOpacityUpdate", TweenOptions(0.1f));
    RunFrames(engine, 60);

    EXPECT_EQ(o.LocalScale(), Vec3(2, 2, 2));
    EXPECT_EQ(o.Position().x, 3.0f);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
    ASSERT_FALSE(rec->values.empty());
    EXPECT_GE(rec->values.front(), 5.0f);  // the first value tween never stepped
    EXPECT_EQ(rec->values.back(), 6.0f);
}

TEST(Tween, InactiveTargetWaitsAndDestroyedTargetEndsItsTweens) {
    Engine engine;
    Scene& scene = engine.CurrentScene();
    GameObject& window = scene.CreateObject("Window");
    window.SetActive(false);
    Tween::ScaleFrom(window, {0, 0, 0}, TweenOptions(0.1f));
    RunFrames(engine, 10);
    // The start value is applied even to an inactive object, but its time stands still: ten frames
    // would otherwise have finished a 0.1 s tween.
    EXPECT_EQ(window.LocalScale(), Vec3(0, 0, 0));
    window.SetActive(true);
    RunFrames(engine, 10);
    EXPECT_EQ(window.LocalScale(), Vec3(1, 1, 1));

    GameObject& doomed = scene.CreateObject("Doomed");
    int done = 0;
    const TweenId id = Tween::ScaleTo(doomed, {3, 3, 3}, TweenOptions(1.0f).OnComplete([&] { ++done; }));
    RunFrames(engine, 2);
    scene.Destroy(doomed);
    // 80 frames last about 1.33 s, longer than the tween. From here only the id may be used, since
    // the reference points to a destroyed object.
    RunFrames(engine, 80);  // under ASan: no step may touch the deleted object
    EXPECT_FALSE(Tween::IsRunning(id));
    EXPECT_EQ(done, 0);
}

TEST(Tween, KeyedRequestMatchesKeysWithoutCaseAndRejectsMissingArguments) {
    Engine engine;
    GameObject& o = engine.CurrentScene().CreateObject("BackLay");
    auto* rec = o.AddComponent<ValueRecorder>();
    TweenArgs args;
    // The capitalised keys here and the lower-case ones below must both be recognised.
    args.Set("From", 0.35)
        .Set("To", 0)
        .Set("Time", 0.35)
        .Set("onupdate", "OnOpacityUpdate")
        .Set("ignoretimescale", true);
    // With game time stopped, the tween can reach its end value only if "ignoretimescale" is
    // honoured.
    Time::SetTimeScale(0.0f);
    EXPECT_NE(Tween::Request(o, TweenKind::Value, args), 0u);
    RunFrames(engine, 30);
    ASSERT_FALSE(rec->values.empty());
    EXPECT_EQ(rec->values.back(), 0.0f);
    EXPECT_LE(rec->values.size(), 22u);  // 0.35 s at 60 frames a second

    std::string error;
    // A refused request returns 0 instead of an id, and the error names the missing key.
    EXPECT_EQ(Tween::Request(o, TweenKind::ScaleFrom, TweenArgs().Set("time", 1), &error), 0u);
    EXPECT_NE(error.find("scale"), std::string::npos);
    EXPECT_EQ(Tween::Request(o, TweenKind::Value, TweenArgs().Set("from", 0).Set("to", 1), &error), 0u);
    EXPECT_NE(error.find("onupdate"), std::string::npos);
}
