/*
 * Passes each script command on to the part of the running game that handles it: touches, keys,
 * window events and the axis to the input system, service answers to `ServiceControls`, the rest
 * to the autopilot, the store, the dump or the video system. Commands that can be refused return
 * the reason as text, and an empty string means done. `FindButton` sets the one piece of shared
 * state, `found`, which the two `FoundButton` methods read, so it has to be called before them.
 */
#include "app/GameActions.h"

#include <algorithm>

#include "app/Autopilot.h"
#include "app/DumpEvent.h"
#include "app/ScreenLookup.h"
#include "app/Shortened.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/automation/ServiceControls.h"
#include "platform/automation/WriteGuard.h"
#include "platform/input/InputSystem.h"
#include "platform/replay/ReplayLog.h"
#include "platform/ui/EventSystem.h"
#include "platform/video/Video.h"

GameActions::GameActions(Engine& e, Autopilot& a, bool n) : engine(e), autopilot(a), noAds(n) {}

std::optional<Vec2> GameActions::FindButton(std::string_view name) {
    // Cleared before anything can fail, so a search without a result does not leave the previous
    // button behind.
    found = nullptr;
    if (!Engine::HasCurrent()) return std::nullopt;
    Vec2 centre;
    found = EventSystem::Current().FindClickableButton(name, centre);
    if (found == nullptr) return std::nullopt;
    return centre;
}

// Asks for the centre again instead of keeping the one from `FindButton`, so a button that has
// moved since gives its present place.
std::optional<Vec2> GameActions::FoundButtonCentre() {
    if (found == nullptr || !Engine::HasCurrent()) return std::nullopt;
    return EventSystem::Current().ClickableCentre(found);
}

// Compares addresses only and never reads through `found`, so it does not matter here whether the
// button still exists.
bool GameActions::FoundButtonClicked() {
    if (found == nullptr || !Engine::HasCurrent()) return false;
    const auto& clicks = EventSystem::Current().ClicksThisFrame();
    return std::find(clicks.begin(), clicks.end(), found) != clicks.end();
}

void GameActions::TouchDown(Vec2 px) {
    // The autopilot drags with the same first finger. Each touch command asks it to keep off for
    // three frames, or its own drag would mix with the script's.
    autopilot.HoldOff(kScriptFingerFrames);
    InputSystem::Of(engine).InjectTouchDown(px);
}

void GameActions::TouchMove(Vec2 px) {
    autopilot.HoldOff(kScriptFingerFrames);
    InputSystem::Of(engine).InjectTouchMove(px);
}

void GameActions::TouchUp() {
    autopilot.HoldOff(kScriptFingerFrames);
    InputSystem::Of(engine).InjectTouchUp();
}

std::optional<Vec2> GameActions::WorldToScreen(Vec2 world) {
    return ScreenLookup::WorldToScreen(world);
}

void GameActions::PressKey(Key key) {
    InputSystem::Of(engine).InjectKeyDown(key);
}

void GameActions::HoldKey(Key key, bool held) {
    InputSystem::Of(engine).SetKeyHeld(key, held);
}

void GameActions::Window(WindowEvent event) {
    InputSystem::Of(engine).InjectWindowEvent(event);
}

void GameActions::SetAxis(float value) {
    // 0 hands the axis back to the keys and the stick.
    InputSystem::Of(engine).SetAxisOverride(value == 0.0f ? std::nullopt : std::optional<float>(value));
}

std::string GameActions::SetAdsReady(bool ready) {
    // Only making a video ready is refused; setting it not ready is accepted under `--no-ads` too.
    if (ready && noAds) return "no video can be made ready in a run started with --no-ads";
    ServiceControls::SetAdsReady(ready);
    return {};
}

void GameActions::SetAdsResult(AdsControl::Result result) {
    ServiceControls::SetAdsResult(result);
}

void GameActions::SetAdsLength(float seconds) {
    ServiceControls::SetAdsLength(seconds);
}

void GameActions::SetGamesSignedIn(bool signedIn) {
    ServiceControls::SetGamesSignedIn(signedIn);
}

// The store is tried first and the edit is noted for the replay only once it was accepted, so a
// refused value never enters the recording. Without a store nothing is written, yet the edit
// counts as accepted and is noted.
std::string GameActions::StoreInt(std::string_view key, std::int32_t value) {
    KeyValueStore* store = engine.Store();
    if (store == nullptr || store->SetOutsideInt(key, value)) {
        // An outside edit changes the game: a replay keeps it.
        if (ReplayLog* log = ReplayLog::Find(engine)) log->NoteStoreEdit(key, value);
        return {};
    }
    // Reached only after the store refused. An invalid key is ruled out first; what remains is
    // reported as lack of room.
    if (!KeyValueStore::IsValidKey(key)) return Shortened(key) + " is not a valid key";
    return "the store is full: values from outside may fill its file to " +
           std::to_string(store->OutsideFileBytes()) + " bytes (the rest is kept for the game's own), and " +
           Shortened(key) + " would pass that";
}

void GameActions::SetAutoplay(bool on) {
    autopilot.SetEnabled(on);
}

void GameActions::SetAutoplaySkill(double skill) {
    autopilot.SetSkill(skill);
}

void GameActions::Dump(bool balls) {
    DumpEvent::Write(engine, balls);
}

std::string GameActions::Screenshot(const std::string& path) {
    VideoSystem* video = engine.FindSystem<VideoSystem>();
    if (video == nullptr) return "this run has no picture to take";
    // Asked before the picture is saved, so nothing is written to a refused path.
    if (const std::string refusal = WriteGuard::Refusal(path); !refusal.empty()) {
        return "the file '" + Shortened(path) + "' " + refusal + "; give screenshot a file outside it";
    }
    std::string error;
    if (!video->SaveScreenshot(path, &error)) return error;
    return {};
}
