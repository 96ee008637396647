#pragma once

/// The side of the rewarded-video stand-in that scripts and the command line set: whether a
/// video is ready, what a shown video reports and how long it runs. The stand-in implements
/// it and announces itself through `ServiceControls::AttachAds`.
class AdsControl {
public:
    /// What a shown video reports when it ends.
    enum class Result { Failed, Skipped, Finished };

    AdsControl() = default;
    AdsControl(const AdsControl&) = delete;
    AdsControl& operator=(const AdsControl&) = delete;
    virtual ~AdsControl() = default;

    /// Whether the rewarded placement is ready from now on.
    virtual void SetReady(bool ready) = 0;
    /// The result of every video shown from now on.
    virtual void SetResult(Result result) = 0;
    /// Seconds a shown video runs before its result arrives; 0: at the next frame.
    virtual void SetLength(float seconds) = 0;
};
