/*
 * Tests the rewarded video that is drawn as an overlay in the scene. Each test shows a video,
 * steps the engine in frames of 1/60 s, and checks which result reaches the callback and when. A
 * video can run to its end, be skipped by button or Back key, or lose its scene, and the result is
 * awaited over later frames, never expected inside the call that caused it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ads/LocalRewardedAds.h"
#include "platform/automation/ServiceControls.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;

struct LocalAds : ::testing::Test {
    LocalAds() { ServiceControls::ResetSettings(); }

    void Show() {
        ads.Show("rewardedVideo", [this](ShowResult r) { results.push_back(r); });
    }

    Engine engine;
    // The engine owns the system and this is only a reference to it, so engine has to be declared
    // first.
    LocalRewardedAds& ads = engine.AddSystem(std::make_unique<LocalRewardedAds>());
    std::vector<ShowResult> results;
};
}  // namespace

TEST_F(LocalAds, CountdownCoversTheWindowThenFinishes) {
    Show();
    ASSERT_NE(ads.Overlay(), nullptr);
    EXPECT_NE(engine.CurrentScene().Find(LocalRewardedAds::kSkipButtonName), nullptr);
    // 240 frames are 4 s. The 62 that follow make 302, two more than the 300 of a five-second
    // video, which leaves room for rounding.
    for (int i = 0; i < 60 * 4; ++i) engine.Frame(kFrame);
    EXPECT_TRUE(results.empty()) << "the video runs five seconds";
    for (int i = 0; i < 62; ++i) engine.Frame(kFrame);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});
    EXPECT_EQ(ads.Overlay(), nullptr);
    EXPECT_EQ(engine.CurrentScene().Find(LocalRewardedAds::kOverlayName), nullptr);
}

TEST_F(LocalAds, SkipButtonReportsSkippedAtTheNextFrame) {
    Show();
    engine.Frame(kFrame);
    GameObject* skip = engine.CurrentScene().Find(LocalRewardedAds::kSkipButtonName);
    ASSERT_NE(skip, nullptr);
    skip->GetComponent<Button>()->Click();
    EXPECT_TRUE(results.empty());
    engine.Frame(kFrame);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
    EXPECT_TRUE(ads.IsReady("rewardedVideo"));
}

TEST_F(LocalAds, BackKeySkipsAndIsNotSeenByTheGame) {
    InputSystem& input = InputSystem::Of(engine);
    Show();
    engine.Frame(kFrame);
    input.InjectKeyDown(Key::Back);
    // The video takes the key during this frame, and the result is checked after the next one.
    engine.Frame(kFrame);
    EXPECT_FALSE(Input::GetKeyDown(Key::Back)) << "the video took the key";
    engine.Frame(kFrame);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
}

TEST_F(LocalAds, AVideoCutShortByItsSceneFails) {
    Show();
    engine.Frame(kFrame);
    engine.ResetScene("Next");
    engine.Frame(kFrame);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed});
    EXPECT_EQ(ads.Overlay(), nullptr);
}
