#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "app/ScriptCommand.h"
#include "platform/Trace.h"

class ScriptActions;

/// Why a script stopped the run.
struct ScriptFailure {
    long long line = 0;
    std::string message;
    /// 2 for a script error (bad line, an `until` that ran out, no such button), 1 for any
    /// other failure (a screenshot that could not be written).
    int exitStatus = 2;
};

/// Runs a script's commands between frames, one line at a time as they are read, so a
/// script on standard input can be written while the game runs. Commands that take frames
/// (wait, frames, until, click, key, hold) hold the script until their frames have run.
///
/// `until` also sees the events of the frame run just before it and of the commands since,
/// so `click OnPlayButtonClicked` followed by `until screen name=GamePlayScreen` finds the
/// screen change the click's last frame made.
class ScriptRunner final : public TraceSink {
public:
    enum class State { Running, Finished, Quit, Failed };

    /// Frames a click's release may take to be seen (a finger the autopilot still held lifts
    /// first, which puts the press a frame later); a click whose button has not taken it by
    /// then is a script error.
    static constexpr int kClickFrames = 3;
    /// Commands run between two frames at most: a script of lines that take no frames (`yes
    /// dump`) still lets the game run frames, see signals and keep its memory bounded.
    static constexpr int kCommandsPerFrame = 1000;
    /// Events kept for an `until` to look back on; a frame that traces more keeps the last.
    static constexpr std::size_t kRecentEvents = 4096;

    ScriptRunner(std::istream& in, ScriptActions& actions);
    ~ScriptRunner() override;

    /// Runs the commands that take no frames, up to one that needs frames, the end of the
    /// script, `quit`, a failure or kCommandsPerFrame commands. Call before every frame;
    /// Running means: run a frame.
    /// The runner listens to the trace from its construction to its end.
    State BeforeFrame();
    /// Counts a frame that ran for `realDelta` seconds of real time.
    void AfterFrame(double realDelta);

    State CurrentState() const { return state; }
    const ScriptFailure& Failure() const { return failure; }
    /// The line of the command being run (0 before the first).
    long long Line() const { return lineNumber; }

    void OnTraceEvent(const TraceEvent& event) override;

    /// Tells whether the script's source failed where the stream cannot say so (standard
    /// input, read through stdio); a failed read ends the run as a script error.
    void SetReadFailed(std::function<bool()> failed) { readFailed = std::move(failed); }

    /// A click before the game's first frame then waits for that frame, so that a script can
    /// start by pressing the first screen's buttons.
    void WaitForFirstFrameBeforeClicks() { frameRun = false; }

private:
    struct Pending {
        bool active = false;
        long long frames = 0;
        double seconds = 0.0;
        bool bySeconds = false;
        bool until = false;
        double limit = 0.0;
        /// Runs when the wait is over; may start a new one.
        std::function<void()> then;
    };

    void Execute(const ScriptCommand& c);
    void Fail(long long line, std::string message, int exitStatus = 2);
    void WaitFrames(long long frames, std::function<void()> then = nullptr);
    void WaitSeconds(double seconds, std::function<void()> then = nullptr);
    void StartUntil(const ScriptCommand& c);
    void FinishPending();
    /// Runs frames until the button of a `click` has taken its click, at most `framesLeft`;
    /// a script error when it has not.
    void AwaitClick(const ScriptCommand& c, int framesLeft);

    std::istream& in;
    std::function<bool()> readFailed;
    ScriptActions& actions;
    State state = State::Running;
    ScriptFailure failure;
    long long lineNumber = 0;
    Pending pending;
    ScriptCommand untilCommand;
    bool matched = false;
    /// The events of the last frame and of the commands run since.
    std::vector<TraceEvent> recent;
    double elapsed = 0.0;
    /// False until the game has run a frame, when clicks are to wait for its first screen.
    bool frameRun = true;
};
