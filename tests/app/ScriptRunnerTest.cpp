/*
 * Drives a ScriptRunner one frame at a time without a game and checks what it asks for and when.
 * RunScript calls BeforeFrame, marks the frame, lets the test trace events as a game would, then
 * calls AfterFrame, until the runner stops running. RecordingActions writes the requests and the
 * frame marks into one list, so a test can tell which frame a request belongs to. Time comes only
 * from the 1/60 s passed to AfterFrame, so long waits cost no real time.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptActions.h"
#include "app/ScriptRunner.h"
#include "platform/Trace.h"

namespace {
/// Records what the runner asks of the game, one line per call.
class RecordingActions final : public ScriptActions {
public:
    // Requests and "frame" marks share this list, and their order is what the tests compare.
    std::vector<std::string> calls;
    // When false, FindButton finds nothing, though the search is still recorded.
    bool hasButton = true;

    std::optional<Vec2> FindButton(std::string_view name) override {
        calls.push_back("find " + std::string(name));
        if (!hasButton) return std::nullopt;
        return Vec2{10.0f, 20.0f};
    }
    /// Where the found button is at the release (it may have moved) and whether it took it.
    Vec2 releaseAt{10.0f, 20.0f};
    bool clickLands = true;
    // This query and the next record nothing, so they do not appear in the expected lists.
    std::optional<Vec2> FoundButtonCentre() override { return releaseAt; }
    bool FoundButtonClicked() override { return clickLands; }
    void Window(WindowEvent e) override {
        calls.push_back("window " + std::string(Input::WindowEventName(e)));
    }
    void TouchDown(Vec2 p) override { calls.push_back("down " + Xy(p)); }
    void TouchMove(Vec2 p) override { calls.push_back("move " + Xy(p)); }
    void TouchUp() override { calls.push_back("up"); }
    std::optional<Vec2> WorldToScreen(Vec2 w) override { return Vec2{w.x * 100.0f, w.y * 100.0f}; }
    void PressKey(Key) override { calls.push_back("key"); }
    void HoldKey(Key, bool held) override { calls.push_back(held ? "hold" : "unhold"); }
    void SetAxis(float v) override { calls.push_back("axis " + std::to_string(v)); }
    // An empty text means success and anything else is the error to report. Here `no` is refused,
    // so a test can follow such a text into the runner's failure message.
    std::string SetAdsReady(bool ready) override { return ready ? "" : "refused"; }
    void SetAdsResult(AdsControl::Result) override { calls.push_back("ads result"); }
    void SetAdsLength(float) override { calls.push_back("ads length"); }
    void SetGamesSignedIn(bool) override { calls.push_back("games"); }
    std::string StoreInt(std::string_view key, std::int32_t v) override {
        calls.push_back("store " + std::string(key) + " " + std::to_string(v));
        return {};
    }
    void SetAutoplay(bool on) override { calls.push_back(on ? "autoplay on" : "autoplay off"); }
    void SetAutoplaySkill(double skill) override { calls.push_back("skill " + std::to_string(skill)); }
    void Dump(bool balls) override { calls.push_back(balls ? "dump balls" : "dump"); }
    std::string Screenshot(const std::string&) override { return "disk full"; }

private:
    // Cuts the coordinates to whole numbers, so 10.0 and 20.0 are recorded as "10,20".
    static std::string Xy(Vec2 p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
};

/// Runs a script to its end against the actions, one 1/60 s frame at a time; `onFrame` runs
/// inside each frame as the game would. Returns the number of frames run.
int RunScript(ScriptRunner& runner, RecordingActions& actions, const std::function<void(int)>& onFrame = {}) {
    int frames = 0;
    // BeforeFrame does the work due before the next frame. When it reports an end, no frame is
    // counted for that call. The cap, about 1667 seconds of play, keeps a script that never ends
    // from hanging the test.
    while (runner.BeforeFrame() == ScriptRunner::State::Running && frames < 100000) {
        ++frames;
        // Marked between the two runner calls, so what BeforeFrame asks for stands before the mark
        // and what AfterFrame asks for stands after it.
        actions.calls.push_back("frame");
        if (onFrame) onFrame(frames);
        runner.AfterFrame(1.0 / 60.0);
    }
    return frames;
}

int CountOf(const std::vector<std::string>& v, const std::string& s) {
    int n = 0;
    for (const auto& x : v) n += x == s ? 1 : 0;
    return n;
}
}  // namespace

TEST(ScriptRunner, WaitAndFramesRunTheirFramesAndTheScriptEnds) {
    std::istringstream in("wait 1\n# comment\n\nframes 5\nwait 0\n");
    RecordingActions actions;
    ScriptRunner runner(in, actions);
    // 60 frames for the second, 5 for `frames` and none for `wait 0`, the comment or the blank
    // line.
    EXPECT_EQ(RunScript(runner, actions), 65);
    EXPECT_EQ(runner.CurrentState(), ScriptRunner::State::Finished);
}

// The press and the release each need a frame of their own, so the game sees the button held
// before it is let go. The store line that follows runs without another frame.
TEST(ScriptRunner, ClickPressesInOneFrameAndReleasesInTheNext) {
    std::istringstream in("click OnPlayButtonClicked\nstore Tut 1\n");
    RecordingActions actions;
    ScriptRunner runner(in, actions);
    EXPECT_EQ(RunScript(runner, actions), 2);
    const std::vector<std::string> expected = {
        "find OnPlayButtonClicked", "down 10,20", "frame", "move 10,20", "up", "frame", "store Tut 1"};
    EXPECT_EQ(actions.calls, expected);
}

TEST(ScriptRunner, ClickReleasesWhereTheButtonIsThenAndFailsWhenItDidNotTakeTheClick) {
    std::istringstream in("frames 1\nclick YesReward\nstore Tut 1\n");
    RecordingActions actions;
    actions.releaseAt = {14.0f, 26.0f};  // the window opening has moved the button
    actions.clickLands = false;
    ScriptRunner runner(in, actions);
    // One frame for `frames 1`, one with the button pressed, then kClickFrames from the release on
    // before the runner gives up on the click.
    EXPECT_EQ(RunScript(runner, actions), 1 + 1 + ScriptRunner::kClickFrames);
    EXPECT_EQ(runner.CurrentState(), ScriptRunner::State::Failed);
    EXPECT_EQ(runner.Failure().line, 2);
    EXPECT_EQ(runner.Failure().exitStatus, 2);
    EXPECT_EQ(runner.Failure().message.rfind(
                  "click: the button 'YesReward' was pressed but did not take the click", 0),
              0u)
        << runner.Failure().message;
    // The press went to 10,20, where the button was found; the release must ask for its place
    // again and go to 14,26.
    EXPECT_EQ(CountOf(actions.calls, "move 14,26"), 1);
    EXPECT_EQ(CountOf(actions.calls, "store Tut 1"), 0) << "the script stops at the click";
}

// Shift goes down before Tab and comes up only after the frame, so that frame sees both. The
// window event then takes the second frame.
TEST(ScriptRunner, ShiftTabHoldsShiftAroundTheTabAndWindowTakesAFrame) {
    std::istringstream in("key shift+tab\nwindow minimize\n");
    RecordingActions actions;
    ScriptRunner runner(in, actions);
    EXPECT_EQ(RunScript(runner, actions), 2);
    const std::vector<std::string> expected = {"hold", "key", "frame", "unhold", "window minimize", "frame"};
    EXPECT_EQ(actions.calls, expected);
}

TEST(ScriptRunner, KeyTakesOneFrameAndHoldReleasesAfterItsSeconds) {
    std::istringstream in("key back\nhold left 0.5\naxis -1\n");
    RecordingActions actions;
    ScriptRunner runner(in, actions);
    // One frame for the key and 0.5 × 60 = 30 for the hold. The axis line takes none, so it is
    // recorded right after the key is let go.
    EXPECT_EQ(RunScript(runner, actions), 31);
    EXPECT_EQ(actions.calls.front(), "key");
    EXPECT_EQ(actions.calls[2], "hold");
    EXPECT_EQ(actions.calls[actions.calls.size() - 2], "unhold");
    EXPECT_EQ(actions.calls.back(), "axis -1.000000");
}

// Each frame traces a level equal to its own number, so level=3 first matches in frame 3. `quit`
// then ends the script without a frame, and `wait 10` is not reached.
TEST(ScriptRunner, UntilEndsWithTheFrameThatTracedAMatchingEvent) {
    std::istringstream in("until level level=3 within 5\nquit\nwait 10\n");
    RecordingActions actions;
    ScriptRunner runner(in, actions);
    // The event reaches the runner although the test opens no trace file.
    const int frames = RunScript(runner, actions, [](int frame) {
        Trace::Write("level", [&](TraceEvent& e) { e.Field("level", frame); });
    });
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(runner.CurrentState(), ScriptRunner::State::Quit);
}

TEST(ScriptRunner, UntilSeesTheEventsOfTheFrameJustRunAndNoOlderOnes) {
    // The click's release frame (2) traces what the click did; an until right after finds it
    // without running a frame. Frame 1's event is older and is not found again.
    std::istringstream in("click Probe\nuntil clicked within 0\nuntil pressed within 0.1\n");
    RecordingActions actions;
    ScriptRunner runner(in, actions);
    const int frames =
        RunScript(runner, actions, [](int frame) { Trace::Write(frame == 1 ? "pressed" : "clicked"); });
    EXPECT_EQ(runner.CurrentState(), ScriptRunner::State::Failed);
    EXPECT_EQ(runner.Failure().line, 3);
    // Two frames for the click, none for the first `until`, then 0.1 × 60 = 6 in which only
    // "clicked" is traced, so the second one runs out of time.
    EXPECT_EQ(frames, 2 + 6);
}

TEST(ScriptRunner, ErrorsStopTheRunWithTheirLineNumber) {
    struct Case {
        std::string script;
        int line;
        std::string message;
        int status;
        bool findsButton;
    };
    const std::vector<Case> cases = {
        {"wait 0.1\nfly away\n", 2, "unknown command 'fly'", 2, true},
        {"# setup\n\nwait\n", 3, "wait: missing argument; usage: wait S", 2, true},
        {"frames 2\nuntil level within 0.5\n", 2, "until: no 'level' event within 0.5 s", 2, true},
        {"click Nowhere\n", 1, "click: no active, uncovered button named 'Nowhere'", 2, false},
        {"ads ready no\n", 1, "ads ready: refused", 2, true},
        {"screenshot shot.png\n", 1, "screenshot: disk full", 1, true},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.script);
        // Each case gets new actions and a new runner, so no button setting or failure carries
        // over to the next.
        RecordingActions actions;
        actions.hasButton = c.findsButton;
        ScriptRunner runner(in, actions);
        RunScript(runner, actions);
        EXPECT_EQ(runner.CurrentState(), ScriptRunner::State::Failed) << c.script;
        EXPECT_EQ(runner.Failure().line, c.line) << c.script;
        EXPECT_EQ(runner.Failure().message.rfind(c.message, 0), 0u) << runner.Failure().message;
        EXPECT_EQ(runner.Failure().exitStatus, c.status) << c.script;
    }
}

// The limit adds up the seconds given to AfterFrame: 60 frames of 1/60 s make 1 s, and the script
// fails there without running a 61st.
TEST(ScriptRunner, UntilLimitCountsRealSecondsOfFrames) {
    std::istringstream in("until never within 1\n");
    RecordingActions actions;
    ScriptRunner runner(in, actions);
    EXPECT_EQ(RunScript(runner, actions), 60);
    EXPECT_EQ(CountOf(actions.calls, "frame"), 60);
    EXPECT_EQ(runner.CurrentState(), ScriptRunner::State::Failed);
}

namespace {
/// Gives its text, then fails the next read as a disk or a network share would.
class FailingAfter final : public std::streambuf {
public:
    explicit FailingAfter(std::string t) : text(std::move(t)) {
        // The read pointers point into this object's own text, so they are set only after the text
        // has been moved into the member.
        setg(text.data(), text.data(), text.data() + text.size());
    }

protected:
    // Called once the text is used up. The input stream catches the exception and sets its bad
    // bit, which is how a broken read differs from a normal end of file.
    int_type underflow() override { throw std::ios_base::failure("input/output error"); }

private:
    std::string text;
};
}  // namespace

TEST(ScriptRunner, AReadErrorMidScriptIsAScriptErrorNotItsEnd) {
    FailingAfter source("frames 1\nstore Tut 1\n");
    std::istream in(&source);
    RecordingActions actions;
    ScriptRunner runner(in, actions);
    RunScript(runner, actions);
    EXPECT_EQ(runner.CurrentState(), ScriptRunner::State::Failed);
    EXPECT_EQ(runner.Failure().line, 3);
    EXPECT_EQ(runner.Failure().exitStatus, 2);
    EXPECT_EQ(runner.Failure().message.rfind("cannot read the script after line 2", 0), 0u)
        << runner.Failure().message;
    EXPECT_EQ(CountOf(actions.calls, "store Tut 1"), 1);

    // A source that says so itself (standard input through stdio) counts the same.
    std::istringstream cut("frames 1\n");
    ScriptRunner told(cut, actions);
    told.SetReadFailed([] { return true; });
    RunScript(told, actions);
    EXPECT_EQ(told.CurrentState(), ScriptRunner::State::Failed);
    EXPECT_EQ(told.Failure().line, 2);
}

TEST(ScriptRunner, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    // The three bytes are the UTF-8 byte order mark. The escape \xBF ends at the s because that is
    // not a hex digit; a command starting with a letter from a to f would need the literal split
    // there.
    std::istringstream in("\xEF\xBB\xBFstore Tut 1\n\xEF\xBB\xBFstore Tut 2\n");
    RecordingActions actions;
    ScriptRunner runner(in, actions);
    RunScript(runner, actions);
    // Only the top of the file carries a mark; one further down is a bad command.
    EXPECT_EQ(CountOf(actions.calls, "store Tut 1"), 1);
    EXPECT_EQ(runner.CurrentState(), ScriptRunner::State::Failed);
    EXPECT_EQ(runner.Failure().line, 2);
}
