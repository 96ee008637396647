/*
 * Tests the rewarded-ads service that shows nothing and reports a result set by script. The tests
 * step the engine frame by frame and check that a result arrives once, in a later frame than Show,
 * and after the scripted length in real time. ServiceControls holds settings apart from any one
 * engine, so they reach services that exist already as well as those created later.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/ads/HeadlessRewardedAds.h"
#include "platform/automation/ServiceControls.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kPlacement = "rewardedVideo";

struct HeadlessAds : ::testing::Test {
    HeadlessAds() { ServiceControls::ResetSettings(); }
    // Resets on the way out too, as the scripted settings would otherwise remain for the next test
    // in this process.
    ~HeadlessAds() override { ServiceControls::ResetSettings(); }

    void Show() {
        ads.Show(kPlacement, [this](ShowResult r) { results.push_back(r); });
    }

    Engine engine;
    RewardedAds& ads = RewardedAds::Of(engine);
    std::vector<ShowResult> results;
};
}  // namespace

TEST_F(HeadlessAds, ShownVideoFinishesAtTheNextFrameOnlyOnce) {
    ASSERT_TRUE(ads.IsReady(kPlacement));
    engine.Frame(kFrame);
    Show();
    EXPECT_TRUE(results.empty()) << "the result must never arrive inside Show";
    EXPECT_FALSE(ads.IsReady(kPlacement)) << "one video at a time";
    engine.Frame(kFrame);
    ASSERT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});
    for (int i = 0; i < 10; ++i) engine.Frame(kFrame);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_TRUE(ads.IsReady(kPlacement));
}

TEST_F(HeadlessAds, ScriptedLengthRunsOnRealTimeWhileTheGameIsFrozen) {
    // Half a second is 30 frames of 1/60 s. After 29 only 0.483 s have passed, and the two further
    // frames allow for rounding.
    ServiceControls::SetAdsLength(0.5f);
    ServiceControls::SetAdsResult(AdsControl::Result::Skipped);
    engine.SetTimeScale(0.0f);
    Show();
    for (int i = 0; i < 29; ++i) engine.Frame(kFrame);
    EXPECT_TRUE(results.empty()) << "29 frames are less than half a second";
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
}

TEST_F(HeadlessAds, NotReadyPlacementsFailLaterAndNeverReadyWins) {
    struct Case {
        const char* what;
        bool scriptReady;
        bool neverReady;
    };
    // In the second case the script says ready and SetNeverReady still wins, although
    // SetReady(true) is called after it.
    for (const Case c : {Case{"switched off by the script", false, false}, Case{"never ready", true, true}}) {
        SCOPED_TRACE(c.what);
        HeadlessRewardedAds local;
        if (c.neverReady) local.SetNeverReady();
        local.SetReady(c.scriptReady);
        EXPECT_FALSE(local.IsReady(kPlacement));
        std::vector<ShowResult> got;
        local.Show(kPlacement, [&got](ShowResult r) { got.push_back(r); });
        EXPECT_TRUE(got.empty());
        engine.Frame(kFrame);
        local.PreUpdate();  // not added to the engine: run its frame step by hand
        EXPECT_EQ(got, std::vector<ShowResult>{ShowResult::Failed});
    }
}

TEST_F(HeadlessAds, SettingsMadeBeforeTheServiceExistsApplyWhenItAttaches) {
    Engine other;
    // Set while the second engine has no ads service yet. The call to Of creates it, and it must
    // pick up the setting then; the later change applies without a frame in between.
    ServiceControls::SetAdsReady(false);
    RewardedAds& late = RewardedAds::Of(other);
    EXPECT_FALSE(late.IsReady(kPlacement));
    ServiceControls::SetAdsReady(true);
    EXPECT_TRUE(late.IsReady(kPlacement));
}

TEST(RewardedAds, InitialisesOnceWithTheGameIdentifier) {
    Engine engine;
    RewardedAds& ads = RewardedAds::Of(engine);
    EXPECT_FALSE(ads.IsInitialized());
    ads.Initialize("1234567", false);
    EXPECT_TRUE(ads.IsInitialized());
    // The cast is unchecked and relies on Of giving an engine without an ads service the headless
    // one.
    EXPECT_EQ(static_cast<HeadlessRewardedAds&>(ads).GameId(), "1234567");
    EXPECT_EQ(&RewardedAds::Of(engine), &ads) << "Of must find the service it added";
}
