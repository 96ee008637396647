/*
 * Looks up the engine's rewarded-video service and names its results; Of adds a headless service
 * when none exists, so its callers need no null check.
 */
#include "platform/ads/RewardedAds.h"

#include <memory>

#include "platform/Engine.h"
#include "platform/ads/HeadlessRewardedAds.h"

RewardedAds* RewardedAds::Find(const Engine& engine) {
    return engine.FindSystem<RewardedAds>();
}

RewardedAds& RewardedAds::Of(Engine& engine) {
    if (RewardedAds* ads = Find(engine)) return *ads;
    return engine.AddSystem(std::make_unique<HeadlessRewardedAds>());
}

const char* RewardedAds::ResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "failed";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Finished:
            return "finished";
    }
    // Reached only by a value outside the enumerators, which reads as a failure.
    return "failed";
}
