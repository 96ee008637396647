/*
 * Drives a run from a recorded stream and checks that it goes the same way. `BeforeFrame` uses up
 * the records ahead of a frame and the frame itself, `ReadInput` plays its input, the run reports
 * its video results and game starts, and `EndFrame` compares them with the records behind the
 * frame. Both sides share one record of look-ahead, `next`, valid while `haveNext` is set:
 * `EndFrame` leaves there the first record it does not check.
 */
#include "platform/replay/ReplayPlayer.h"

#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/ads/RewardedAds.h"
#include "platform/ads/RewardedAdsStandIn.h"
#include "platform/automation/ServiceControls.h"
#include "platform/input/InputSystem.h"

// `decoder` views the bytes of the member `file`, not of `f`, so `file` must stay declared before
// it and its body must not change afterwards.
ReplayPlayer::ReplayPlayer(Replay::File f, Replay::Stream s)
    : file(std::move(f)), stream(std::move(s)), decoder(file.body) {}

void ReplayPlayer::OnAdded(Engine& e) {
    engine = &e;
    InputSystem::Of(e).SetPlayback(true);
}

bool ReplayPlayer::ApplyBeforeFrame() {
    if (finished || divergedAt) return false;
    for (;;) {
        if (!haveNext) {
            // The end of the data and a cut both finish the playback here without counting as a
            // difference.
            if (decoder.Next(next) != Replay::Decoder::Outcome::Record) {
                finished = true;
                return false;
            }
            haveNext = true;
        }
        switch (next.kind) {
            case Replay::Record::Kind::Frame:
                // `haveNext` stays set, so a second call stops here at once and applies no setting
                // twice; `BeforeFrame` takes the frame.
                return true;
            case Replay::Record::Kind::Setting:
                switch (next.setting) {
                    case Replay::Setting::AdsReady:
                        ServiceControls::SetAdsReady(next.value != 0);
                        break;
                    case Replay::Setting::AdsResult:
                        ServiceControls::SetAdsResult(static_cast<AdsControl::Result>(next.value));
                        break;
                    case Replay::Setting::AdsLength:
                        ServiceControls::SetAdsLength(next.seconds);
                        break;
                    case Replay::Setting::GamesSignedIn:
                        ServiceControls::SetGamesSignedIn(next.value != 0);
                        break;
                    case Replay::Setting::AdsNeverReady:
                        if (auto* standIn = dynamic_cast<RewardedAdsStandIn*>(RewardedAds::Find(*engine)))
                            standIn->SetNeverReady();
                        break;
                }
                break;
            case Replay::Record::Kind::StoreEdit:
                if (KeyValueStore* store = engine->Store()) store->SetInt(next.key, next.value);
                break;
            case Replay::Record::Kind::End:
                recordedEnd = next.end;
                break;
            default:
                // What follows a frame is checked at that frame's end; met here, the run
                // skipped a check.
                Diverge("a record out of its place");
                return false;
        }
        haveNext = false;
    }
}

bool ReplayPlayer::BeforeFrame(double& delta) {
    if (!ApplyBeforeFrame()) return false;
    haveNext = false;
    delta = next.delta;
    frameInput = next.input;
    return true;
}

void ReplayPlayer::ReadInput() {
    if (engine == nullptr) return;
    if (InputSystem* in = InputSystem::Find(*engine)) in->PlayFrame(frameInput);
    ++framesPlayed;
    // Only what the run reports between here and `EndFrame` is held against this frame's records.
    adsResults.clear();
    gameStarts = 0;
}

void ReplayPlayer::Diverge(std::string what) {
    if (divergedAt) return;
    // Frames count from 1, as `ReadInput` has already raised the number: a difference at the end
    // of the fifth frame gives 5, a misplaced record met before that frame gives 4.
    divergedAt = framesPlayed;
    difference = std::move(what);
}

void ReplayPlayer::NoteAdsResult(int result) {
    adsResults.push_back(result);
}

void ReplayPlayer::GameStarted(int /*paddle*/) {
    ++gameStarts;
}

void ReplayPlayer::GameEnded(const Replay::End& end, bool /*best*/) {
    runEnd = end;
    runEnd->frames = framesPlayed;
}

void ReplayPlayer::EndFrame() {
    if (engine == nullptr || divergedAt) return;
    // Needed in frames without a checkpoint too: the recorder folds each frame, and one left out
    // would change the later hashes.
    FoldFrame(*engine);
    std::size_t results = 0;
    int starts = 0;
    for (;;) {
        if (!haveNext) {
            const Replay::Decoder::Outcome o = decoder.Next(next);
            if (o != Replay::Decoder::Outcome::Record) {
                finished = true;
                break;
            }
            haveNext = true;
        }
        if (next.kind == Replay::Record::Kind::Checkpoint) {
            if (Folded() != next.hash) {
                Diverge("the state at a checkpoint");
                return;
            }
            ++matched;
        } else if (next.kind == Replay::Record::Kind::AdsResult) {
            // Results are matched in order. With two reported, a third record fails on the size
            // here; a single record leaves `results` at 1 against 2 and fails after the loop.
            if (results >= adsResults.size() || adsResults[results] != next.value) {
                Diverge("a rewarded video's result");
                return;
            }
            ++results;
        } else if (next.kind == Replay::Record::Kind::GameStart) {
            ++starts;
        } else {
            break;  // the next frame's
        }
        haveNext = false;
    }
    if (results != adsResults.size()) Diverge("a rewarded video's result");
    // A file ends with its game: a game started in its last frame is the next file's.
    const bool atEnd = haveNext && next.kind == Replay::Record::Kind::End;
    if (starts != gameStarts && !atEnd) Diverge("a game's start");
}

bool ReplayPlayer::EndMatches() const {
    const std::optional<Replay::End>& recorded = recordedEnd ? recordedEnd : stream.end;
    if (!recorded) return true;  // cut short: checked as far as it goes
    // At a restart the recorder writes `Left` by itself, with no `GameEnded` call, so a run that
    // reported no end can only fit that reason.
    if (!runEnd) return recorded->reason == Replay::EndReason::Left;
    return runEnd->reason == recorded->reason && runEnd->level == recorded->level &&
           runEnd->score == recorded->score && runEnd->frames == recorded->frames;
}
