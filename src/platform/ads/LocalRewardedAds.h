#pragma once

#include "platform/ads/RewardedAdsStandIn.h"

class GameObject;
class Text;
class Image;

/// The rewarded-video service of the desktop: a shown video covers the window with a short
/// local "video", a countdown of `Length()` seconds (5 by default) with a progress bar and a
/// skip button ("SkipVideo"). Run to its end it reports finished (or what a script set);
/// skipped (its button or the back key, which the game then does not see) it reports
/// skipped. Ready by default.
class LocalRewardedAds final : public RewardedAdsStandIn {
public:
    static constexpr float kDefaultLengthSeconds = 5.0f;
    static constexpr const char* kOverlayName = "RewardedVideo";
    static constexpr const char* kSkipButtonName = "SkipVideo";
    /// Drawn above every canvas of the game.
    static constexpr int kOverlaySortingOrder = 1000;

    LocalRewardedAds() : RewardedAdsStandIn(kDefaultLengthSeconds) {}
    ~LocalRewardedAds() override;

    /// The overlay of the showing video, or null.
    GameObject* Overlay() const { return overlay; }
    /// The overlay went away with its scene; the video ends as failed.
    void OverlayDestroyed();

    void PreUpdate() override;

protected:
    void OnVideoStarted() override;
    void OnVideoEnded() override;

private:
    void BuildOverlay();
    void UpdateCountdown();

    GameObject* overlay = nullptr;
    Text* countdown = nullptr;
    Image* progress = nullptr;
    float shownLength = 0.0f;
};
