#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/RewardedAds.h"
#include "platform/automation/AdsControl.h"

/// What the local rewarded-video services share: readiness, initialisation, one video at a
/// time, the delivery of its result in a later frame, the `ads` trace events and the script's
/// controls (`ads ready|result|length`). Subclasses decide how a video looks and ends.
class RewardedAdsStandIn : public RewardedAds, public AdsControl {
public:
    explicit RewardedAdsStandIn(float defaultLengthSeconds);
    ~RewardedAdsStandIn() override;
    /// Announces itself to the engine's script controls, which hand over any setting made
    /// earlier.
    void OnAdded(Engine& engine) override;

    bool IsInitialized() const override { return initialized; }
    void Initialize(std::string_view gameId, bool testMode) override;
    /// Ready unless switched off, made never ready, or a video is showing.
    bool IsReady(std::string_view placement) const override;
    void Show(std::string_view placement, ResultHandler handler) override;

    void SetReady(bool on) override;
    void SetResult(Result result) override;
    void SetLength(float seconds) override;
    /// No video is ever ready from now on, whatever a script sets later (`--no-ads`).
    void SetNeverReady();

    bool IsShowing() const { return showing.has_value(); }
    const std::string& GameId() const { return gameId; }
    /// Real seconds a video runs before it ends by itself.
    float Length() const { return length; }

    /// Delivers the result of a video that has ended, before the components' frame steps.
    void PreUpdate() override;

protected:
    /// The video of `placement` begins (the desktop covers the window).
    virtual void OnVideoStarted() {}
    /// The video is over, its result about to be delivered (the desktop uncovers the window).
    virtual void OnVideoEnded() {}
    /// The result of a video that ran its full length: the script's, finished by default.
    ShowResult ScriptedResult() const;
    /// Ends the showing video now; its result is delivered in the next frame.
    void EndVideo(ShowResult result);
    /// Real seconds left of the showing video; 0 when none shows.
    double SecondsLeft() const;

private:
    struct Showing {
        std::string placement;
        ResultHandler handler;
        double endsAt = 0.0;  // real seconds
        unsigned long long startFrame = 0;
    };
    struct Delivery {
        std::string placement;
        ResultHandler handler;
        ShowResult result = ShowResult::Failed;
        unsigned long long frame = 0;  // delivered in a later frame than this one
    };

    void Queue(std::string placement, ResultHandler handler, ShowResult result, unsigned long long frame);

    bool initialized = false;
    std::string gameId;
    bool ready = true;
    bool neverReady = false;
    std::optional<Result> scriptResult;
    float length;
    std::optional<Showing> showing;
    std::vector<Delivery> deliveries;
};
