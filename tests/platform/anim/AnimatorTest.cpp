#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/CanvasGroup.h"

namespace {
constexpr double kStep = 1.0 / 60;
constexpr const char* kHit = "Hit";

/// The damage label of the box: idle, and a pop that grows, rises and fades out.
Animator& AddHitAnimator(GameObject& label) {
    auto* anim = label.AddComponent<Animator>();
    AnimatorState idle;
    idle.name = "Idle";
    AnimatorState hit;
    hit.name = kHit;
    hit.scale = {{0.0f, 1.6f}, {0.3f, 1.0f}};
    hit.alpha = {{0.0f, 1.0f}, {0.2f, 1.0f}, {0.3f, 0.0f}};
    hit.offsetY = {{0.0f, 0.0f}, {0.3f, 0.5f}};
    anim->AddState(idle).AddState(hit).AddBool(kHit);
    anim->AddTransition({"", kHit, kHit, true});
    anim->AddTransition({kHit, "Idle", kHit, false});
    return *anim;
}

void RunFrames(Engine& engine, int n) {
    for (int i = 0; i < n; ++i) engine.Frame(kStep);
}
}  // namespace

TEST(Animator, FlagStartsTheHitStateAndASecondRiseRestartsIt) {
    Engine engine;
    GameObject& label = engine.CurrentScene().CreateObject("dmgPoint");
    label.SetLocalScale({2, 2, 1});
    label.SetLocalPosition({0, 1, 0});
    auto* text = label.AddComponent<TextMesh>();
    Animator& anim = AddHitAnimator(label);
    RunFrames(engine, 2);
    EXPECT_EQ(anim.CurrentState(), "Idle");

    anim.SetBool(kHit, false);
    anim.SetBool(kHit, true);
    engine.Frame(kStep);
    EXPECT_EQ(anim.CurrentState(), kHit);
    EXPECT_FLOAT_EQ(label.LocalScale().x, 3.2f);  // 1.6 × the scale it had
    RunFrames(engine, 9);                         // 0.15 s into the pop
    EXPECT_NEAR(label.LocalScale().x, 2.0f * 1.3f, 0.01f);
    EXPECT_NEAR(label.LocalPosition().y, 1.25f, 0.01f);
    RunFrames(engine, 12);  // past its end: holds the last values
    EXPECT_EQ(text->color.a, 0.0f);
    EXPECT_EQ(label.LocalScale().x, 2.0f);
    EXPECT_EQ(anim.CurrentState(), kHit);

    anim.SetBool(kHit, false);  // the box's next hit sets the flag off and on again
    anim.SetBool(kHit, true);
    engine.Frame(kStep);
    EXPECT_EQ(anim.StateTime(), 0.0f);
    EXPECT_EQ(text->color.a, 1.0f);
    engine.Frame(kStep);  // no new rise: it plays on
    EXPECT_GT(anim.StateTime(), 0.0f);

    anim.SetBool(kHit, false);
    engine.Frame(kStep);
    EXPECT_EQ(anim.CurrentState(), "Idle");
}

TEST(Animator, PlayJumpsToAStateAndEndTransitionsFollowIt) {
    Engine engine;
    GameObject& screen = engine.CurrentScene().CreateObject("GameOverScreen");
    auto* group = screen.AddComponent<CanvasGroup>();
    auto* anim = screen.AddComponent<Animator>();
    AnimatorState idle;
    idle.name = "Idle";
    AnimatorState intro;
    intro.name = "Intro";
    intro.alpha = {{0.0f, 0.0f}, {0.1f, 1.0f}};
    AnimatorState pulse;
    pulse.name = "HighScore";
    pulse.loop = true;
    pulse.scale = {{0.0f, 1.0f}, {0.25f, 1.2f}, {0.5f, 1.0f}};
    anim->AddState(idle).AddState(intro).AddState(pulse);
    anim->AddTransition({"Intro", "Idle"});  // at the end of the intro
    anim->AddTransition({"Idle", "HighScore", "HighScore", true});
    anim->AddTransition({"HighScore", "Idle", "HighScore", false});

    anim->Play("Intro");
    EXPECT_EQ(group->alpha, 0.0f);
    RunFrames(engine, 8);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(anim->CurrentState(), "Idle");

    anim->Play("Nowhere");  // unknown: nothing changes
    EXPECT_EQ(anim->CurrentState(), "Idle");
    anim->SetBool("HighScore", true);
    RunFrames(engine, 1 + 45);  // 0.75 s: the looping pulse is at its top again
    EXPECT_EQ(anim->CurrentState(), "HighScore");
    EXPECT_NEAR(screen.LocalScale().x, 1.2f, 0.02f);
    anim->SetBool("HighScore", false);
    engine.Frame(kStep);
    EXPECT_EQ(anim->CurrentState(), "Idle");

    // Time scale 0 freezes a game-time animator, not an unscaled one.
    anim->Play("HighScore");
    Time::SetTimeScale(0.0f);
    anim->SetBool("HighScore", true);
    RunFrames(engine, 5);
    EXPECT_EQ(anim->StateTime(), 0.0f);
    anim->unscaledTime = true;
    RunFrames(engine, 5);
    EXPECT_GT(anim->StateTime(), 0.05f);
}

namespace {
/// Counts the calls of its operation "Ended" and, when asked, deactivates its object then.
class EndListener final : public Component {
public:
    EndListener() { DefineOperation("Ended", &EndListener::Ended); }
    void Ended() {
        ++calls;
        if (hide) gameObject->SetActive(false);
    }
    int calls = 0;
    bool hide = false;
};
}  // namespace

TEST(Animator, AStateThatEndsSendsItsEndMessageOnceEachTimeItIsEntered) {
    Engine engine;
    GameObject& label = engine.CurrentScene().CreateObject("Greeting");
    auto* listener = label.AddComponent<EndListener>();
    auto* anim = label.AddComponent<Animator>();
    AnimatorState show;
    show.name = "Show";
    show.alpha = {{0.0f, 0.0f}, {0.1f, 1.0f}, {0.5f, 0.0f}};
    show.endMessage = "Ended";
    AnimatorState spin;
    spin.name = "Spin";
    spin.loop = true;
    spin.scale = {{0.0f, 1.0f}, {0.2f, 1.5f}};
    spin.endMessage = "Ended";
    anim->AddState(show).AddState(spin);

    RunFrames(engine, 29);  // just short of 0.5 s
    EXPECT_EQ(listener->calls, 0);
    RunFrames(engine, 2);
    EXPECT_EQ(listener->calls, 1);
    RunFrames(engine, 30);  // holds its end; says so once
    EXPECT_EQ(listener->calls, 1);

    listener->hide = true;
    anim->Play("Show");
    RunFrames(engine, 31);
    EXPECT_EQ(listener->calls, 2);
    EXPECT_FALSE(label.ActiveSelf()) << "the receiver may deactivate the object";
    label.SetActive(true);  // enabled again: the first state from its start
    RunFrames(engine, 31);
    EXPECT_EQ(listener->calls, 3);

    label.SetActive(true);
    anim->Play("Spin");  // a looping state has no end
    RunFrames(engine, 120);
    EXPECT_EQ(listener->calls, 3);
}
