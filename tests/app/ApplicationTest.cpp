// The run itself on a small hand-made scene: one camera, one canvas, one button named
// "Probe" whose click writes a `probe` event. Shows the frame loop, the script's timing, the
// click through the ordinary input path, the trace's lines and the run's ends and errors
// without depending on the game's content.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "RunHelpers.h"
#include "app/Application.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using testrun::Events;
using testrun::Field;

namespace {
// Registers the small scene under the name Application uses for the game's scene, so the run plays
// it in place of the game. The button's listener is the one source of `probe` events, which lets
// the tests count clicks by counting events.
void ProbeScene(Engine& engine) {
    engine.RegisterScene(Application::kGameScene, [](Scene& scene) {
        scene.CreateObject("Main Camera").AddComponent<Camera>();
        GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>()->Stretch();
        GameObject& probe = scene.CreateObject("Probe", &canvas);
        probe.AddComponent<RectTransform>()->Anchor({0.5f, 0.5f}, {300.0f, 150.0f});
        probe.AddComponent<Image>();
        probe.AddComponent<Button>()->AddListener([] { Trace::Write("probe"); });
    });
}

// Runs `script` over the probe scene. `adjust` may change the run's options; with null they stay
// as RunScript sets them.
testrun::Result RunProbe(const std::string& script, void (*adjust)(RunOptions&) = nullptr) {
    return testrun::RunScript(script, 1, adjust, ProbeScene);
}
}  // namespace

// Checks the form of every line by text position, then the contents of the `start`, `store`,
// `dump` and `end` events of a three-frame run.
TEST(Application, EveryTraceLineStartsWithFrameTimesAndEvent) {
    const testrun::Result r = RunProbe("store Tut 1\nframes 3\ndump\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // An ASSERT, because front() and back() below need a trace that is not empty.
    ASSERT_GE(r.trace.size(), 3u);
    for (const std::string& line : r.trace) {
        // With 0 as its position, rfind can match only at the very start, so this tests the
        // prefix.
        EXPECT_EQ(line.rfind("{\"f\":", 0), 0u) << line;
        const auto t = line.find(",\"t\":");
        const auto rt = line.find(",\"rt\":");
        const auto ev = line.find(",\"ev\":");
        EXPECT_TRUE(t != std::string::npos && rt > t && ev > rt) << line;
        EXPECT_EQ(line.back(), '}') << line;
    }
    // Field gives a value as it is written in the JSON: text keeps its quotes, while numbers such
    // as the 1 below have none.
    EXPECT_EQ(Field(r.trace.front(), "ev"), "\"start\"");
    const std::vector<std::string> store = Events(r, TraceEvents::kStore);
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(Field(store[0], "key"), "\"Tut\"");
    EXPECT_EQ(Field(store[0], "value"), "1");
    const std::vector<std::string> dump = Events(r, TraceEvents::kDump);
    ASSERT_EQ(dump.size(), 1u);
    // `dump` follows `frames 3` and uses no frame of its own, so it carries frame 3 and the run
    // also ends at 3.
    EXPECT_EQ(Field(dump[0], "f"), "3");
    EXPECT_EQ(Field(dump[0], "stored"), "{\"Tut\":1}");
    const std::string end = r.trace.back();
    EXPECT_EQ(Field(end, "ev"), "\"end\"");
    EXPECT_EQ(Field(end, "frames"), "3");
    EXPECT_EQ(Field(end, "reason"), "\"script\"");
    // The store command wrote through the store: the value is on disk.
    EXPECT_EQ(KeyValueStore(r.dataDir).GetInt("Tut", 0), 1);
}

TEST(Application, ClickPressesInOneFrameAndReleasesInTheNextThroughTheInput) {
    // Waiting 0.5 s takes 30 frames because a step is 1/60 s here. The 0.1 s given to `until` is
    // then about six frames, enough for press and release; had no event come, the script would
    // fail and the status would be 2.
    const testrun::Result r = RunProbe("wait 0.5\nclick Probe\nuntil probe within 0.1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> probes = Events(r, "probe");
    ASSERT_EQ(probes.size(), 1u);
    // 30 frames of waiting, the press in frame 31, the click on its release in frame 32.
    EXPECT_EQ(Field(probes[0], "f"), "32");
}

// The click is the first command, when no frame has built the button yet. Looking it up at once
// would end the run like the `click Nothing` case below, so the run has to build the screen first.
TEST(Application, AClickAtTheTopOfAScriptPressesTheFirstScreen) {
    const testrun::Result r = RunProbe("click Probe\nuntil probe within 0.1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> probes = Events(r, "probe");
    ASSERT_EQ(probes.size(), 1u);
    // The first frame builds the screen, the press comes in frame 2, the click on release in 3.
    EXPECT_EQ(Field(probes[0], "f"), "3");
}

// Each script holds one fault, which must show in four places: the status, stderr, a single
// `error` event and the reason of the last trace line.
TEST(Application, ScriptErrorsStopTheRunWithTheirLineNumberAndStatusTwo) {
    struct Case {
        std::string script;
        int line;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"frames 2\nteleport 3 4\nframes 100\n", 2, "unknown command 'teleport'"},
        {"# comment\nwait\n", 2, "wait: missing argument; usage: wait S"},
        {"frames 1\n\nuntil probe within 0.5\n", 3, "until: no 'probe' event within 0.5 s"},
        {"click Nothing\n", 1, "click: no active, uncovered button named 'Nothing'"},
    };
    for (const Case& c : cases) {
        const testrun::Result r = RunProbe(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        const std::string expected = "corvella: script line " + std::to_string(c.line) + ": " + c.message;
        EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
        const std::vector<std::string> errors = Events(r, TraceEvents::kError);
        ASSERT_EQ(errors.size(), 1u) << c.script;
        EXPECT_EQ(Field(errors[0], "line"), std::to_string(c.line));
        // Compares the opening quote and the start of the message but no closing quote, so the
        // traced message may go on after the expected part.
        EXPECT_EQ(Field(errors[0], "message").rfind("\"" + c.message, 0), 0u) << errors[0];
        ASSERT_FALSE(r.trace.empty());
        EXPECT_EQ(Field(r.trace.back(), "reason"), "\"error\"");
    }
}

// The commands after `quit` would each leave a mark if they ran: a `store` event, and 52 frames in
// the `end` event instead of 2.
TEST(Application, QuitEndsTheRunAndSkipsTheRestOfTheScript) {
    const testrun::Result r = RunProbe("frames 2\nquit\nstore Tut 5\nframes 50\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Events(r, TraceEvents::kQuit).size(), 1u);
    EXPECT_TRUE(Events(r, TraceEvents::kStore).empty());
    EXPECT_EQ(Field(r.trace.back(), "reason"), "\"quit\"");
    EXPECT_EQ(Field(r.trace.back(), "frames"), "2");
}

// The limit is counted in steps, not by the clock: 1.0 s at 0.02 s a frame gives 50 frames. The
// script alone would wait 100 s, or 5000 frames, so the reason must be the limit and not the
// script's end.
TEST(Application, SecondsCountFramesTimesDtHeadless) {
    const testrun::Result r = RunProbe("wait 100\n", [](RunOptions& o) {
        o.seconds = 1.0;
        o.dt = 0.02;
    });
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Field(r.trace.back(), "frames"), "50");
    EXPECT_EQ(Field(r.trace.back(), "reason"), "\"seconds\"");
}

// Tries the two unusable paths one after the other on the same options; each run must return 2 and
// name its path on stderr.
TEST(Application, UnreadableScriptOrTraceIsABadCommandLine) {
    RunOptions o;
    o.headless = true;
    o.dataDir = testrun::FreshFolder("bad").string();
    o.scriptPath = "/nonexistent/script.txt";
    // Capturing starts before the Application exists and is read after the inner block has
    // destroyed it, so output from its whole life is included.
    testing::internal::CaptureStderr();
    {
        Application app(o, ProbeScene);
        EXPECT_EQ(app.Run(), 2);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read the script '/nonexistent/script.txt'"),
              std::string::npos);

    // Without a script path the second run gets past the first failure and meets only the trace's.
    o.scriptPath.clear();
    o.tracePath = "/nonexistent/trace.jsonl";
    // Keeps the run short, about 0.1 s of game time, should the trace open after all.
    o.seconds = 0.1;
    testing::internal::CaptureStderr();
    {
        Application app(o, ProbeScene);
        EXPECT_EQ(app.Run(), 2);
    }
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("cannot write the trace to '/nonexistent/trace.jsonl'"),
        std::string::npos);
}
