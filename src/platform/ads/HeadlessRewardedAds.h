#pragma once

#include "platform/ads/RewardedAdsStandIn.h"

/// The rewarded-video service of headless runs and tests: nothing is drawn; a shown video
/// runs for the script's length (default 0: its result arrives at the next frame) and ends
/// with the script's result (default finished). Ready by default.
class HeadlessRewardedAds final : public RewardedAdsStandIn {
public:
    HeadlessRewardedAds() : RewardedAdsStandIn(0.0f) {}
};
