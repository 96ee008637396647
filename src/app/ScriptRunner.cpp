/*
 * Runs a line-based script from the game loop: BeforeFrame reads and executes lines until one
 * leaves a wait in `pending`, and AfterFrame charges each frame that ran against that wait. When a
 * wait is over, its callback may do the rest of the command or start a further wait, which is how
 * one click spreads over several frames. Trace events arrive separately through OnTraceEvent,
 * which settles an active `until` and fills `recent`, where a new `until` looks back. BeforeFrame
 * and AfterFrame must alternate, since no wait advances without the second. Once the state leaves
 * Running it never returns to it.
 */
#include "app/ScriptRunner.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/ScriptActions.h"
#include "app/Shortened.h"
#include "platform/Trace.h"

namespace {
// Frame deltas summed in floating point fall a hair short of a round number of seconds.
constexpr double kTimeTolerance = 1e-9;

std::string Seconds(double s) {
    return TraceEvent::Number(s) + " s";
}
}  // namespace

// The stream and the actions are held by reference, so both must outlive the runner.
ScriptRunner::ScriptRunner(std::istream& input, ScriptActions& a) : in(input), actions(a) {
    Trace::AddSink(this);
}

ScriptRunner::~ScriptRunner() {
    Trace::RemoveSink(this);
}

ScriptRunner::State ScriptRunner::BeforeFrame() {
    // Counted afresh in each call and spent per line read, blank and comment lines included;
    // finishing a wait costs nothing.
    int budget = kCommandsPerFrame;
    while (state == State::Running) {
        if (pending.active) {
            if (pending.until) {
                // Tested before the limit, so an event traced in the very frame that reaches the
                // limit still counts. A match that StartUntil found in `recent` ends here too,
                // without a frame being run.
                if (matched) {
                    FinishPending();
                    continue;
                }
                if (elapsed + kTimeTolerance >= pending.limit) {
                    Fail(untilCommand.line, "until: no '" + Shortened(untilCommand.match.Describe()) +
                                                "' event within " + Seconds(pending.limit));
                    break;
                }
                // Emptied just before a frame, not after it: the next call then finds that frame's
                // events, and those of the commands it goes on to run.
                recent.clear();
                return state;
            }
            // Ten frames of 0.1 s sum to 0.9999999999999999, which the tolerance accepts as 1 s.
            // `frames 1` is set to 1 here, returns for a frame, drops to 0 in AfterFrame and
            // passes on the next call; a count of 0 passes at once.
            if (pending.bySeconds ? elapsed + kTimeTolerance >= pending.seconds : pending.frames <= 0) {
                FinishPending();
                // The callback may have started another wait or changed the state, so both are
                // looked at again before a line is read.
                continue;
            }
            recent.clear();
            return state;
        }
        if (budget-- <= 0) {
            recent.clear();
            return state;
        }
        std::string text;
        // Cleared so that a value left by some earlier call is not reported as the reason for a
        // failed read.
        errno = 0;
        // Can block until a line arrives, and the game stands still meanwhile. A last line without
        // a newline is still delivered; the read after it fails.
        if (!std::getline(in, text)) {
            // Copied before `readFailed` runs, which could change errno.
            const int readError = errno;
            // A read that failed is no end of the script: the rest of it was never run.
            if (in.bad() || (readFailed && readFailed())) {
                Fail(lineNumber + 1,
                     "cannot read the script after line " + std::to_string(lineNumber) +
                         (readError != 0 ? std::string(" (") + std::strerror(readError) + ")" : "") +
                         "; the rest of it was not run");
                break;
            }
            state = State::Finished;
            break;
        }
        ++lineNumber;
        if (lineNumber == 1) ScriptParser::SkipByteOrderMark(text);
        ScriptLine parsed = ScriptParser::Parse(text, lineNumber);
        if (!parsed.error.empty()) {
            Fail(lineNumber, parsed.error);
            break;
        }
        // No command and no error means a blank or comment line. A wait or a new state set by
        // Execute takes effect at the top of the loop.
        if (parsed.command) Execute(*parsed.command);
    }
    return state;
}

// Only counts; whether the wait is over is decided in the next BeforeFrame, so callbacks run
// between frames.
void ScriptRunner::AfterFrame(double realDelta) {
    frameRun = true;
    if (!pending.active) return;
    if (pending.frames > 0) --pending.frames;
    elapsed += realDelta;
}

void ScriptRunner::OnTraceEvent(const TraceEvent& event) {
    if (state != State::Running) return;
    // `matched` stays set until the next StartUntil, so later events that do not match cannot undo
    // it.
    if (pending.until && !matched && untilCommand.match.Matches(event)) matched = true;
    // A frame of thousands of events keeps its latest half for `until` to look back on.
    if (recent.size() >= kRecentEvents) recent.erase(recent.begin(), recent.begin() + kRecentEvents / 2);
    recent.push_back(event);
}

// Replaces any wait along with its callback, which then never runs. It does not throw: callers
// must leave their own code afterwards.
void ScriptRunner::Fail(long long line, std::string message, int exitStatus) {
    pending = Pending{};
    state = State::Failed;
    failure = ScriptFailure{line, std::move(message), exitStatus};
}

// Overwrites the current wait, so it is called only when none is active or from the callback of
// one just finished.
void ScriptRunner::WaitFrames(long long frames, std::function<void()> then) {
    pending = Pending{};
    pending.active = true;
    pending.frames = frames;
    pending.then = std::move(then);
    elapsed = 0.0;
}

// Ends at the first frame boundary at or past the time: with 0.4 s frames, a wait of 1 s takes
// three frames.
void ScriptRunner::WaitSeconds(double seconds, std::function<void()> then) {
    pending = Pending{};
    pending.active = true;
    pending.bySeconds = true;
    pending.seconds = seconds;
    pending.then = std::move(then);
    elapsed = 0.0;
}

void ScriptRunner::StartUntil(const ScriptCommand& c) {
    pending = Pending{};
    pending.active = true;
    pending.until = true;
    pending.limit = c.seconds;
    // Copied because the command belongs to the loop pass in BeforeFrame and is gone before the
    // wait ends.
    untilCommand = c;
    elapsed = 0.0;
    matched = false;
    // Looking back consumes nothing: an event that ended one `until` can also satisfy another that
    // follows it directly.
    for (const TraceEvent& e : recent) matched = matched || c.match.Matches(e);
}

void ScriptRunner::FinishPending() {
    // Moved out and `pending` reset before the call, so that a wait started by the callback is not
    // wiped and the running callback is not destroyed by it.
    std::function<void()> then = std::move(pending.then);
    pending = Pending{};
    if (then) then();
}

// Starting from 3, the button is checked after each of up to three frames; the third check without
// a click fails the script.
void ScriptRunner::AwaitClick(const ScriptCommand& c, int framesLeft) {
    WaitFrames(1, [this, c, framesLeft] {
        if (actions.FoundButtonClicked()) return;
        if (framesLeft > 1) {
            AwaitClick(c, framesLeft - 1);
            return;
        }
        Fail(c.line, "click: the button '" + Shortened(c.text) +
                         "' was pressed but did not take the click (it was covered, taken away or "
                         "stopped taking presses before the release)");
    });
}

void ScriptRunner::Execute(const ScriptCommand& c) {
    switch (c.kind) {
        case ScriptCommandKind::Wait:
            WaitSeconds(c.seconds);
            break;
        case ScriptCommandKind::Frames:
            WaitFrames(c.frames);
            break;
        case ScriptCommandKind::Until:
            StartUntil(c);
            break;
        case ScriptCommandKind::Click: {
            if (!frameRun) {
                // A click at the top of a script presses the first screen the player sees,
                // so the game runs its first frame before the button is looked for.
                WaitFrames(1, [this, c] { Execute(c); });
                break;
            }
            const std::optional<Vec2> centre = actions.FindButton(c.text);
            if (!centre) {
                // A window shown in the frame just run has not grown yet; its buttons can be
                // pressed a frame or two later.
                if (c.frames < kClickFrames) {
                    // The retry count travels in the command's own copy: looks happen with
                    // `frames` at 0, 1, 2 and 3, and the fourth miss is an error.
                    ScriptCommand again = c;
                    ++again.frames;
                    WaitFrames(1, [this, again] { Execute(again); });
                    return;
                }
                Fail(c.line, "click: no active, uncovered button named '" + Shortened(c.text) +
                                 "'; buttons are named after their handlers (see the list of button names)");
                return;
            }
            // Down in one frame, up in the next over the button as it is then (a window that
            // is opening moves its buttons), as a finger would; then the button must have
            // taken the click.
            actions.TouchDown(*centre);
            WaitFrames(1, [this, centre, c] {
                // Falls back to the point of the press when the button no longer has a centre.
                const Vec2 release = actions.FoundButtonCentre().value_or(*centre);
                actions.TouchMove(release);
                actions.TouchUp();
                AwaitClick(c, kClickFrames);
            });
            break;
        }
        case ScriptCommandKind::Touch:
            actions.TouchDown(c.point);
            break;
        case ScriptCommandKind::Move:
            actions.TouchMove(c.point);
            break;
        case ScriptCommandKind::Release:
            actions.TouchUp();
            break;
        case ScriptCommandKind::TouchWorld:
        case ScriptCommandKind::MoveWorld: {
            // Converted once, when the command runs; a later camera move does not shift the point
            // already sent.
            const std::optional<Vec2> px = actions.WorldToScreen(c.point);
            if (!px) {
                Fail(c.line,
                     "no camera in the scene to place a world position; use touch X Y in window pixels");
                return;
            }
            if (c.kind == ScriptCommandKind::TouchWorld) {
                actions.TouchDown(*px);
            } else {
                actions.TouchMove(*px);
            }
            break;
        }
        case ScriptCommandKind::Key:
            if (c.shift) actions.HoldKey(Key::Shift, true);
            actions.PressKey(c.key);
            // Shift stays down for the whole frame, so the key press is seen together with it.
            WaitFrames(1, [this, shift = c.shift] {
                if (shift) actions.HoldKey(Key::Shift, false);
            });
            break;
        case ScriptCommandKind::Hold: {
            const Key key = c.key;
            const bool shift = c.shift;
            if (shift) actions.HoldKey(Key::Shift, true);
            actions.HoldKey(key, true);
            WaitSeconds(c.seconds, [this, key, shift] {
                // Released in the reverse order of pressing, so the key is never held without its
                // Shift.
                actions.HoldKey(key, false);
                if (shift) actions.HoldKey(Key::Shift, false);
            });
            break;
        }
        case ScriptCommandKind::Window:
            actions.Window(c.window);
            WaitFrames(1);
            break;
        case ScriptCommandKind::Axis:
            actions.SetAxis(c.point.x);
            break;
        case ScriptCommandKind::AdsReady: {
            // An empty string means accepted; otherwise it is the reason, and the script fails
            // with it.
            std::string refused = actions.SetAdsReady(c.flag);
            if (!refused.empty()) Fail(c.line, "ads ready: " + refused);
            break;
        }
        case ScriptCommandKind::AdsResult:
            actions.SetAdsResult(c.adsResult);
            break;
        case ScriptCommandKind::AdsLength:
            actions.SetAdsLength(static_cast<float>(c.seconds));
            break;
        case ScriptCommandKind::GamesSignedIn:
            actions.SetGamesSignedIn(c.flag);
            break;
        case ScriptCommandKind::Store: {
            std::string refused = actions.StoreInt(c.text, c.value);
            if (!refused.empty()) Fail(c.line, "store: " + refused);
            break;
        }
        case ScriptCommandKind::Autoplay:
            actions.SetAutoplay(c.flag);
            break;
        case ScriptCommandKind::AutoplaySkill:
            actions.SetAutoplaySkill(c.skill);
            break;
        case ScriptCommandKind::Dump:
            actions.Dump(c.flag);
            break;
        case ScriptCommandKind::Screenshot: {
            if (!frameRun) {
                // Before the first frame nothing has been drawn: a screenshot at the top of a
                // script shows the first screen the player sees.
                WaitFrames(1, [this, c] { Execute(c); });
                break;
            }
            std::string why = actions.Screenshot(c.text);
            if (!why.empty()) Fail(c.line, "screenshot: " + why, 1);
            break;
        }
        case ScriptCommandKind::Quit:
            // Ends the loop in BeforeFrame, leaving the remaining lines unread.
            state = State::Quit;
            break;
    }
}
