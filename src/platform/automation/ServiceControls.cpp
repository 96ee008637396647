#include "platform/automation/ServiceControls.h"

#include "platform/Engine.h"
#include "platform/replay/ReplayLog.h"

namespace {
// An empty optional means never set, which differs from a stored false or 0.
struct State {
    AdsControl* ads = nullptr;
    GamesControl* games = nullptr;
    std::optional<bool> adsReady;
    std::optional<AdsControl::Result> adsResult;
    std::optional<float> adsLength;
    std::optional<bool> gamesSignedIn;
};

/// One engine's settings and attached stand-ins; they go with the engine.
struct EngineControls final : EngineSystem {
    State state;
};

/// The current engine's; with no engine there is nothing to set, and what is asked for reads
/// as unset.
State& Shared() {
    if (Engine::HasCurrent()) return Engine::Current().OwnSystem<EngineControls>().state;
    static State none;
    // Wiped on every call, so without an engine SetAdsReady(true) followed by AdsReady() gives an
    // empty optional.
    none = State{};
    return none;
}

void ApplyAds(State& s) {
    if (s.ads == nullptr) return;
    if (s.adsReady) s.ads->SetReady(*s.adsReady);
    if (s.adsResult) s.ads->SetResult(*s.adsResult);
    if (s.adsLength) s.ads->SetLength(*s.adsLength);
}
}  // namespace

void ServiceControls::AttachAds(AdsControl* ads) {
    Shared().ads = ads;
    ApplyAds(Shared());
}

void ServiceControls::DetachAds(AdsControl* ads) {
    if (Shared().ads == ads) Shared().ads = nullptr;
}

void ServiceControls::AttachGames(GamesControl* games) {
    State& s = Shared();
    s.games = games;
    if (games != nullptr && s.gamesSignedIn) games->SetSignedIn(*s.gamesSignedIn);
}

void ServiceControls::DetachGames(GamesControl* games) {
    if (Shared().games == games) Shared().games = nullptr;
}

void ServiceControls::SetAdsReady(bool ready) {
    if (ReplayLog* log = ReplayLog::Current())
        log->NoteSetting(Replay::Setting::AdsReady, ready ? 1 : 0, 0.0f);
    Shared().adsReady = ready;
    if (Shared().ads != nullptr) Shared().ads->SetReady(ready);
}

void ServiceControls::SetAdsResult(AdsControl::Result result) {
    // The result is logged as its number (Failed 0, Skipped 1, Finished 2), so reordering the enum
    // changes what a logged number means.
    if (ReplayLog* log = ReplayLog::Current())
        log->NoteSetting(Replay::Setting::AdsResult, static_cast<std::int32_t>(result), 0.0f);
    Shared().adsResult = result;
    if (Shared().ads != nullptr) Shared().ads->SetResult(result);
}

void ServiceControls::SetAdsLength(float seconds) {
    // The length is the one setting logged through the float argument.
    if (ReplayLog* log = ReplayLog::Current()) log->NoteSetting(Replay::Setting::AdsLength, 0, seconds);
    Shared().adsLength = seconds;
    if (Shared().ads != nullptr) Shared().ads->SetLength(seconds);
}

void ServiceControls::SetGamesSignedIn(bool signedIn) {
    if (ReplayLog* log = ReplayLog::Current())
        log->NoteSetting(Replay::Setting::GamesSignedIn, signedIn ? 1 : 0, 0.0f);
    Shared().gamesSignedIn = signedIn;
    if (Shared().games != nullptr) Shared().games->SetSignedIn(signedIn);
}

std::optional<bool> ServiceControls::AdsReady() {
    return Shared().adsReady;
}
std::optional<AdsControl::Result> ServiceControls::AdsResult() {
    return Shared().adsResult;
}
std::optional<float> ServiceControls::AdsLength() {
    return Shared().adsLength;
}
std::optional<bool> ServiceControls::GamesSignedIn() {
    return Shared().gamesSignedIn;
}

void ServiceControls::ResetSettings() {
    State& s = Shared();
    s.adsReady.reset();
    s.adsResult.reset();
    s.adsLength.reset();
    s.gamesSignedIn.reset();
}
