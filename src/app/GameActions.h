#pragma once

#include "app/ScriptActions.h"

class Autopilot;
class Button;
class Engine;

/// The script's commands carried out on the real game: input through the input system (the
/// path a player's finger and keys take), answers of the stand-ins through their controls,
/// the store, the autopilot, dumps and screenshots.
class GameActions final : public ScriptActions {
public:
    /// `noAds`: the run was started with `--no-ads`, so no video may be made ready.
    GameActions(Engine& engine, Autopilot& autopilot, bool noAds);

    std::optional<Vec2> FindButton(std::string_view name) override;
    std::optional<Vec2> FoundButtonCentre() override;
    bool FoundButtonClicked() override;
    void TouchDown(Vec2 px) override;
    void TouchMove(Vec2 px) override;
    void TouchUp() override;
    std::optional<Vec2> WorldToScreen(Vec2 world) override;
    void PressKey(Key key) override;
    void HoldKey(Key key, bool held) override;
    void Window(WindowEvent event) override;
    void SetAxis(float value) override;
    std::string SetAdsReady(bool ready) override;
    void SetAdsResult(AdsControl::Result result) override;
    void SetAdsLength(float seconds) override;
    void SetGamesSignedIn(bool signedIn) override;
    std::string StoreInt(std::string_view key, std::int32_t value) override;
    void SetAutoplay(bool on) override;
    void SetAutoplaySkill(double skill) override;
    void Dump(bool balls) override;
    std::string Screenshot(const std::string& path) override;

private:
    /// Frames the autopilot keeps off the finger after a script used it.
    static constexpr int kScriptFingerFrames = 3;

    Engine& engine;
    Autopilot& autopilot;
    bool noAds;
    /// The button of the last FindButton; compared, read only while the UI still shows it.
    const Button* found = nullptr;
};
