/*
 * Simulates a rewarded-video service by timing one video at a time and handing its result to the
 * caller's handler in a later frame. A request that is refused goes straight into the delivery
 * queue as failed, while an accepted one is held as the showing video until its time runs out or a
 * subclass ends it early. Both routes meet in the queue, which the per-frame step empties of
 * entries stamped with an earlier frame. Script settings change readiness, length and result
 * through shared fields.
 */
#include "platform/ads/RewardedAdsStandIn.h"

#include <algorithm>
#include <utility>

#include "platform/Engine.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/automation/ServiceControls.h"
#include "platform/replay/ReplayLog.h"

namespace {
// Without a current engine the frame stays 0, so nothing queued becomes due and no video ends by
// time.
unsigned long long Frame() {
    return Engine::HasCurrent() ? Engine::Current().GetClock().FrameCount() : 0;
}
double RealNow() {
    return Engine::HasCurrent() ? Engine::Current().GetClock().RealTime() : 0.0;
}

ShowResult FromControl(AdsControl::Result r) {
    switch (r) {
        case AdsControl::Result::Failed:
            return ShowResult::Failed;
        case AdsControl::Result::Skipped:
            return ShowResult::Skipped;
        case AdsControl::Result::Finished:
            return ShowResult::Finished;
    }
    return ShowResult::Failed;
}
}  // namespace

RewardedAdsStandIn::RewardedAdsStandIn(float defaultLengthSeconds) : length(defaultLengthSeconds) {}

void RewardedAdsStandIn::OnAdded(Engine& /*engine*/) {
    // The engine's service settings reach this stand-in from now on.
    ServiceControls::AttachAds(this);
}

RewardedAdsStandIn::~RewardedAdsStandIn() {
    ServiceControls::DetachAds(this);
}

void RewardedAdsStandIn::Initialize(std::string_view id, bool testMode) {
    initialized = true;
    gameId = std::string(id);
    Trace::Write(TraceEvents::kAds, [&](TraceEvent& e) {
        e.Field("action", "init");
        e.Field("gameId", gameId);
        e.Field("testMode", testMode);
    });
}

bool RewardedAdsStandIn::IsReady(std::string_view placement) const {
    return ready && !neverReady && !showing && !placement.empty();
}

void RewardedAdsStandIn::Show(std::string_view placement, ResultHandler handler) {
    const bool canShow = IsReady(placement);
    Trace::Write(TraceEvents::kAds, [&](TraceEvent& e) {
        e.Field("action", "show");
        e.Field("placement", placement);
        e.Field("ready", canShow);
    });
    if (!canShow) {
        // Reported like a video that could not load, never inside this call.
        Queue(std::string(placement), std::move(handler), ShowResult::Failed, Frame());
        return;
    }
    // The end time is fixed here, so a later `SetLength` affects only the next video. The state is
    // set before the hook runs, which lets a subclass read `SecondsLeft` in it.
    showing =
        Showing{std::string(placement), std::move(handler), RealNow() + std::max(0.0f, length), Frame()};
    OnVideoStarted();
}

void RewardedAdsStandIn::SetReady(bool on) {
    ready = on;
}
void RewardedAdsStandIn::SetResult(Result result) {
    scriptResult = result;
}
void RewardedAdsStandIn::SetLength(float seconds) {
    length = std::max(0.0f, seconds);
}
void RewardedAdsStandIn::SetNeverReady() {
    neverReady = true;
}

ShowResult RewardedAdsStandIn::ScriptedResult() const {
    // Read when the video ends, so a script can still change the result while it runs.
    return scriptResult ? FromControl(*scriptResult) : ShowResult::Finished;
}

double RewardedAdsStandIn::SecondsLeft() const {
    return showing ? std::max(0.0, showing->endsAt - RealNow()) : 0.0;
}

void RewardedAdsStandIn::EndVideo(ShowResult result) {
    if (!showing) return;
    // Moved out and cleared before the hook, so `OnVideoEnded` already sees no video showing and a
    // nested `EndVideo` returns at once.
    Showing ended = std::move(*showing);
    showing.reset();
    OnVideoEnded();
    Queue(std::move(ended.placement), std::move(ended.handler), result, Frame());
}

void RewardedAdsStandIn::Queue(std::string placement, ResultHandler handler, ShowResult result,
                               unsigned long long frame) {
    deliveries.push_back(Delivery{std::move(placement), std::move(handler), result, frame});
}

void RewardedAdsStandIn::PreUpdate() {
    const unsigned long long frame = Frame();
    if (showing && frame > showing->startFrame && RealNow() >= showing->endsAt) {
        // A video shown in an earlier frame that has run its length ends now and reports now.
        Showing ended = std::move(*showing);
        showing.reset();
        OnVideoEnded();
        // Stamped one frame back to be due in this same call: a zero-length video shown in frame
        // 10 ends in frame 11 and is queued as 10, which the test below does not keep. The
        // subtraction cannot wrap, since `frame` is above `startFrame`.
        Queue(std::move(ended.placement), std::move(ended.handler), ScriptedResult(), frame - 1);
    }
    if (deliveries.empty()) return;
    // A handler may show another video; its result waits for a later frame.
    std::vector<Delivery> due;
    // The stable partition delivers results in the order they were queued. Due entries move to
    // their own list because a handler that calls `Show` may append to `deliveries` during the
    // loop.
    auto keep = std::stable_partition(deliveries.begin(), deliveries.end(),
                                      [frame](const Delivery& d) { return d.frame >= frame; });
    std::move(keep, deliveries.end(), std::back_inserter(due));
    deliveries.erase(keep, deliveries.end());
    for (Delivery& d : due) {
        Trace::Write(TraceEvents::kAds, [&](TraceEvent& e) {
            e.Field("action", "result");
            e.Field("placement", d.placement);
            e.Field("result", ResultName(d.result));
        });
        if (ReplayLog* log = ReplayLog::Current()) log->NoteAdsResult(static_cast<int>(d.result));
        if (d.handler) d.handler(d.result);
    }
}
