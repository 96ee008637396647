/*
 * Steps a simulated engine frame by frame through window openings and removals, and checks the
 * content's scale and position, the backdrop's alpha and whether the window is still active. The
 * fixture wires a root, its backdrop image and a content child to one transition. Tests then open
 * or remove the window, run a number of frames and read the result. Nothing moves between frames,
 * so each check belongs to an exact moment. Setting the time scale to zero shows which parts run
 * on real time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Image.h"
#include "screens/ExtentionMethods.h"
#include "screens/WindowTransition.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr float kEps = 1e-4f;

/// A window as the templates build it: the backdrop image on the root, the content below.
struct Window : ::testing::Test {
    // The members are initialised in declaration order before this body runs: the scene needs the
    // engine, and the content needs the root as its parent. The content rests at (40, 10), away
    // from the origin, so a test can tell a restored position from one merely reset to zero.
    Window() {
        backdrop = root.AddComponent<Image>();
        backdrop->color = {0.0f, 0.0f, 0.0f, 0.0f};
        content.SetLocalPosition({40.0f, 10.0f, 0.0f});
        transition = root.AddComponent<WindowTransition>();
        transition->BackLay = backdrop;
        transition->WindowContent = &content;
    }

    /// Opens the window the way the screen manager does: requests on the inactive window,
    /// then activation.
    void Open(bool move) {
        // Calling this on a window that is still closing also deactivates it first, which the
        // reopening tests rely on. A true `move` slides the content, a false one scales it.
        root.SetActive(false);
        ExtentionMethods::OnWindowLoad(root, move);
        root.SetActive(true);
    }
    void Run(double seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame. 0.35 s is 21 frames, and a
        // quotient landing just below 21 would otherwise be cut to 20.
        for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) engine.Frame(kFrame);
    }
    float Alpha() const { return backdrop->color.a; }

    Engine engine;
    Scene& scene = engine.CurrentScene();
    GameObject& root = scene.CreateObject("Window");
    GameObject& content = scene.CreateObject("Content", &root);
    Image* backdrop = nullptr;
    WindowTransition* transition = nullptr;
};
}  // namespace

TEST_F(Window, ScaleOpeningOvershootsAndSettlesWhileTheGameIsFrozen) {
    engine.SetTimeScale(0.0f);
    Open(false);
    float most = 0.0f;
    // The peak is tracked on every frame because the overshoot is over by the time the content
    // settles at 1.
    for (int i = 0; i < 21; ++i) {  // 0.35 s
        engine.Frame(kFrame);
        most = std::max(most, content.LocalScale().x);
    }
    EXPECT_GT(most, 1.05f) << "the back-out curve passes the end by about 10 %";
    EXPECT_NEAR(content.LocalScale().x, 1.0f, kEps);
    // After 21 of the fade's 30 frames the alpha should be 0.35 * 0.7 = 0.245. One frame changes
    // it by about 0.012, so the tolerance forgives a single frame of offset.
    EXPECT_NEAR(Alpha(), 0.35f * 21 / 30, 0.02f) << "the backdrop fades linearly over 0.5 s";
    // Twelve more frames make 33 in all, three past the end of the 0.5 s fade.
    Run(0.2);
    EXPECT_FLOAT_EQ(Alpha(), 0.35f) << "the backdrop ends at TransitionDuration, not at 0.5 or 1";
}

TEST_F(Window, TransitionDurationSetsContentTimeAndBackdropAlpha) {
    // One field sets both the content's duration and the backdrop's final alpha. With 0.6 the
    // content needs 36 frames: the first check comes at frame 21, the second at frame 39.
    transition->TransitionDuration = 0.6f;
    Open(false);
    Run(0.35);
    // The distance from 1 is taken without its sign, since the curve passes 1 and comes back, so
    // an unfinished scale may lie on either side.
    EXPECT_GT(std::abs(content.LocalScale().x - 1.0f), 0.01f) << "a 0.6 s opening is still under way";
    Run(0.3);
    EXPECT_NEAR(content.LocalScale().x, 1.0f, kEps);
    EXPECT_FLOAT_EQ(Alpha(), 0.6f);
}

TEST_F(Window, RemovalDeactivatesHalfASecondOfGameTimeLater) {
    Open(false);
    // 36 frames let both the content animation and the longer backdrop fade finish, so the removal
    // starts from a fully open window.
    Run(0.6);
    ExtentionMethods::OnWindowRemove(root, false);
    Run(0.35);
    EXPECT_NEAR(content.LocalScale().x, 0.0f, kEps);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f) << "the fade-out takes TransitionDuration";
    // The two checks around the deactivation fall at frames 27 and 33 after the request, three
    // frames either side of the 30 that make half a second.
    Run(0.1);
    EXPECT_TRUE(root.ActiveSelf()) << "0.45 s after the request";
    Run(0.1);
    EXPECT_FALSE(root.ActiveSelf());
    EXPECT_NEAR(content.LocalScale().x, 1.0f, kEps) << "the content is put back for the next opening";
    EXPECT_EQ(content.LocalPosition(), (Vec3{40.0f, 10.0f, 0.0f}));
}

TEST_F(Window, RemovalAtTimeScaleZeroEndsOnRealTime) {
    Open(false);
    Run(0.6);
    // The clock stops only after the opening has finished, so what follows tests the removal
    // alone. It must still end between frames 27 and 33.
    engine.SetTimeScale(0.0f);
    ExtentionMethods::OnWindowRemove(root, false);
    Run(0.45);
    EXPECT_NEAR(content.LocalScale().x, 0.0f, kEps) << "the content animation runs on real time";
    EXPECT_TRUE(root.ActiveSelf());
    Run(0.1);
    EXPECT_FALSE(root.ActiveSelf()) << "a window closed with the clock stopped must not stay over the game";
    EXPECT_NEAR(content.LocalScale().x, 1.0f, kEps);
}

TEST_F(Window, SlidingEntersFromTheLeftAndLeavesToTheRight) {
    Open(true);
    engine.Frame(kFrame);
    // The way from -600 to 40 is 640 units. After a single frame the content must have covered
    // less than 200 of them, which fails if it starts at its resting place.
    EXPECT_LT(content.LocalPosition().x, -400.0f) << "the content starts 600 units left of the middle";
    Run(0.4);
    EXPECT_NEAR(content.LocalPosition().x, 40.0f, kEps);
    EXPECT_FLOAT_EQ(content.LocalScale().x, 1.0f) << "sliding does not scale";
    ExtentionMethods::OnWindowRemove(root, true);
    // 21 frames bring the content to 600 on the right, and twelve more pass the half-second mark,
    // after which it must be back at its resting 40.
    Run(0.35);
    EXPECT_NEAR(content.LocalPosition().x, 600.0f, kEps);
    Run(0.2);
    EXPECT_FALSE(root.ActiveSelf());
    EXPECT_NEAR(content.LocalPosition().x, 40.0f, kEps);
}

TEST_F(Window, RemovalFlagsDecideHowTheWindowEnds) {
    struct Case {
        const char* what;
        bool animate;
        bool fade;
        bool destroy;
        bool activeAtOnce;  // right after the request
        bool alphaMovesWhenFrozen;
    };
    const Case cases[] = {
        {"content and fade off: deactivated in the same call", false, false, false, false, false},
        {"fade only: ends after 0.5 s, whatever the clock", false, true, false, true, true},
        {"destroy on finish", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own engine, so a window destroyed or deactivated by one case cannot
        // affect the next, and the search by name does not meet the fixture's own "Window".
        Engine local;
        Scene& s = local.CurrentScene();
        GameObject& win = s.CreateObject("Window");
        GameObject& inner = s.CreateObject("Content", &win);
        auto* image = win.AddComponent<Image>();
        // The backdrop starts at the alpha of an opened window, so no opening has to be run first.
        image->color = {0.0f, 0.0f, 0.0f, 0.35f};
        auto* t = win.AddComponent<WindowTransition>();
        t->BackLay = image;
        t->WindowContent = &inner;
        t->doAnimateOnDestroy = c.animate;
        t->doFadeOutBacklayOnDestroy = c.fade;
        t->DestroyOnFinish = c.destroy;

        local.SetTimeScale(0.0f);
        // The request goes straight to the component, so the flags set above decide the outcome.
        t->OnWindowRemove();
        EXPECT_EQ(win.ActiveSelf(), c.activeAtOnce);
        // Twelve frames are 0.2 s, part-way through the fade. The 21 that follow bring the total
        // to 33, past the half second at which the window ends.
        for (int i = 0; i < 12; ++i) local.Frame(kFrame);
        EXPECT_EQ(image->color.a < 0.35f, c.alphaMovesWhenFrozen);
        for (int i = 0; i < 21; ++i) local.Frame(kFrame);
        // A destroyed window is checked by name only: `win` and `image` refer to objects that no
        // longer exist, so they must not be read in this branch.
        if (c.destroy) {
            EXPECT_EQ(s.Find("Window"), nullptr) << "destroyed instead of deactivated";
        } else {
            EXPECT_FALSE(win.ActiveSelf());
            EXPECT_FLOAT_EQ(image->color.a, c.fade ? 0.0f : 0.35f);
        }
    }
}

TEST_F(Window, ShownAgainBeforeItsRemovalEndsItStays) {
    Open(false);
    Run(0.6);
    ExtentionMethods::OnWindowRemove(root, false);
    Run(0.2);
    Open(false);  // the player opens it again mid-removal
    // The first removal had 0.3 s left to run. A full second goes well past that point, so a
    // leftover timer would show up as an inactive window.
    Run(1.0);
    EXPECT_TRUE(root.ActiveSelf()) << "the earlier removal is called off";
    EXPECT_NEAR(content.LocalScale().x, 1.0f, kEps);
    ExtentionMethods::OnWindowRemove(root, false);
    Run(0.55);
    EXPECT_FALSE(root.ActiveSelf()) << "a later removal still ends";
}

TEST_F(Window, TakenAwayAtOnceWhileClosingPutsItsContentBack) {
    Open(false);
    Run(0.6);
    ExtentionMethods::OnWindowRemove(root, false);
    Run(0.2);
    // No frame runs between this call and the checks, so the content has to be restored by the
    // deactivation itself and not by a later update.
    root.SetActive(false);
    EXPECT_NEAR(content.LocalScale().x, 1.0f, kEps);
    EXPECT_FALSE(transition->RemovalPending()) << "nothing is pending any more";
    Open(false);
    Run(0.6);
    EXPECT_NEAR(content.LocalScale().x, 1.0f, kEps);
}

TEST_F(Window, ReopenedMidRemovalOpensToItsRestingSize) {
    Open(false);
    Run(0.6);
    ExtentionMethods::OnWindowRemove(root, false);
    Run(0.2);  // the content is part-way shrunk
    Open(false);
    Run(0.4);  // its removal has ended meanwhile
    Open(false);
    // 24 frames cover the 21 of an opening. Had the second opening taken the shrunken scale as its
    // target, the content would settle below 1.
    Run(0.4);
    EXPECT_NEAR(content.LocalScale().x, 1.0f, kEps)
        << "a half-shrunk scale must not become the window's size";
    EXPECT_EQ(transition->InitialScale(), (Vec3{1.0f, 1.0f, 1.0f}));
}

TEST(ExtentionMethods, WindowsWithoutATransitionAreLeftAlone) {
    Engine engine;
    GameObject& plain = engine.CurrentScene().CreateObject("Plain");
    EXPECT_FALSE(ExtentionMethods::OnWindowLoad(plain, false));
    EXPECT_FALSE(ExtentionMethods::OnWindowRemove(plain, true));
    // 40 frames are about 0.67 s, longer than the half second after which a window with a
    // transition would be deactivated.
    for (int i = 0; i < 40; ++i) engine.Frame(kFrame);
    EXPECT_TRUE(plain.ActiveSelf());
}
