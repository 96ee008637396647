#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/ScriptCommand.h"
#include "platform/Math.h"
#include "platform/automation/AdsControl.h"

/// What a script does to the game, between frames: the player's input, the stand-ins'
/// answers, the store, the autopilot, dumps and screenshots. The application implements it
/// over the real game; the script runner only decides when each happens.
class ScriptActions {
public:
    ScriptActions() = default;
    ScriptActions(const ScriptActions&) = delete;
    ScriptActions& operator=(const ScriptActions&) = delete;
    virtual ~ScriptActions() = default;

    /// The centre, in window pixels, of the active and uncovered button whose object is named
    /// `name` (on the screen drawn on top when several are); nullopt when there is none.
    virtual std::optional<Vec2> FindButton(std::string_view name) = 0;
    /// The centre now of the button the last `FindButton` found, while it is still shown and
    /// clickable; nullopt otherwise.
    virtual std::optional<Vec2> FoundButtonCentre() = 0;
    /// Whether the button the last `FindButton` found was clicked in the frame just run.
    virtual bool FoundButtonClicked() = 0;
    /// The first finger, in window pixels; read by the next frame.
    virtual void TouchDown(Vec2 px) = 0;
    virtual void TouchMove(Vec2 px) = 0;
    virtual void TouchUp() = 0;
    /// Window pixels of a world position; nullopt when the scene has no camera.
    virtual std::optional<Vec2> WorldToScreen(Vec2 world) = 0;
    /// Down in the next frame, up after it.
    virtual void PressKey(Key key) = 0;
    virtual void HoldKey(Key key, bool held) = 0;
    /// What the window system would report about the window, on the path of its own events.
    virtual void Window(WindowEvent event) = 0;
    /// Holds the "Horizontal" axis at `value`; 0 gives it back to the keys and the stick.
    virtual void SetAxis(float value) = 0;
    /// Empty when done, else why it was refused.
    virtual std::string SetAdsReady(bool ready) = 0;
    virtual void SetAdsResult(AdsControl::Result result) = 0;
    virtual void SetAdsLength(float seconds) = 0;
    virtual void SetGamesSignedIn(bool signedIn) = 0;
    /// Writes through the store, as an outside edit would; empty when stored, else why not.
    virtual std::string StoreInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetAutoplay(bool on) = 0;
    /// 0 to 1; see Autopilot::SetSkill.
    virtual void SetAutoplaySkill(double skill) = 0;
    virtual void Dump(bool balls) = 0;
    /// Draws the current frame and writes it as a PNG; empty when written, else why not.
    virtual std::string Screenshot(const std::string& path) = 0;
};
