#pragma once

#include <optional>

#include "platform/automation/AdsControl.h"
#include "platform/automation/GamesControl.h"

/// Where the outside-service stand-ins announce themselves, so that a script can set what
/// they answer. A setting given before a stand-in is attached (a script line run before the
/// scene made it, or `--no-ads`) is remembered and handed to the stand-in when it attaches,
/// so the order of start-up does not matter. The settings and the attached stand-ins belong
/// to the current engine and go with it; with no engine, settings are not kept.
class ServiceControls {
public:
    /// A stand-in calls this when it is added to the engine and `Detach…` before it goes away.
    static void AttachAds(AdsControl* ads);
    static void DetachAds(AdsControl* ads);
    static void AttachGames(GamesControl* games);
    static void DetachGames(GamesControl* games);

    static void SetAdsReady(bool ready);
    static void SetAdsResult(AdsControl::Result result);
    static void SetAdsLength(float seconds);
    static void SetGamesSignedIn(bool signedIn);

    /// The settings given so far (unset: the stand-in's own default).
    static std::optional<bool> AdsReady();
    static std::optional<AdsControl::Result> AdsResult();
    static std::optional<float> AdsLength();
    static std::optional<bool> GamesSignedIn();

    /// Forgets every setting (not the attached stand-ins); a new run starts from the defaults.
    static void ResetSettings();
};
