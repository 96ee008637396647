#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "../ScopedVariable.h"
#include "Process.h"
#include "platform/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Painter.h"
#include "platform/video/Video.h"

namespace {

/// Runs frames, each after waiting for the X server's next event (at most a second), until
/// `done` holds or 50 frames have run.
template <typename Done>
bool FramesUntil(Engine& engine, Done done) {
    for (int i = 0; i < 50 && !done(); ++i) {
        SDL_WaitEventTimeout(nullptr, 1000);
        engine.Frame(1.0 / 60.0);
    }
    return done();
}
}  // namespace

// A window on an X server without vsync or a known refresh rate is paced to 60 frames a
// second; once the window is unmapped (as a window manager hides a minimised window) nothing
// more is drawn, and drawing resumes when it is mapped again.
TEST(WindowPacing, AHiddenWindowDrawsNothingAndTheRefreshRateDefaultsTo60) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/Xvfb")) {
        GTEST_SKIP() << "needs xvfb and xdotool (scripts/install-deps installs them)";
    }
    bench::Xvfb xvfb;
    ASSERT_TRUE(xvfb.Running());
    const ScopedVariable display("DISPLAY", xvfb.Display());
    Engine engine;
    std::string error;
    std::unique_ptr<VideoSystem> made = CreateVideo({.headless = false, .width = 120, .height = 200}, &error);
    ASSERT_NE(made, nullptr) << error;
    VideoSystem& video = engine.AddSystem(std::move(made));
    engine.AddSystem(std::make_unique<InputSystem>(true));

    EXPECT_FALSE(video.Vsync()) << "software drawing presents at once";
    EXPECT_DOUBLE_EQ(video.FrameInterval(), 1.0 / VideoSystem::kDefaultRefreshRate);
    ASSERT_TRUE(FramesUntil(engine, [&] { return !video.Hidden(); }));
    const unsigned long long drawn = video.GetPainter().FrameNumber();
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(video.GetPainter().FrameNumber(), drawn + 1) << "a shown window draws every frame";

    std::string ids;
    ASSERT_TRUE(bench::XDoTool(xvfb.Display(), {"search", "--name", "Corvella"}, &ids) && !ids.empty());
    std::istringstream list(ids);
    std::string id;
    list >> id;
    ASSERT_TRUE(bench::XDoTool(xvfb.Display(), {"windowunmap", "--sync", id}));
    ASSERT_TRUE(FramesUntil(engine, [&] { return video.Hidden(); }));
    const unsigned long long hidden = video.GetPainter().FrameNumber();
    for (int i = 0; i < 5; ++i) engine.Frame(1.0 / 60.0);
    EXPECT_EQ(video.GetPainter().FrameNumber(), hidden) << "nothing is drawn while hidden";

    ASSERT_TRUE(bench::XDoTool(xvfb.Display(), {"windowmap", "--sync", id}));
    ASSERT_TRUE(FramesUntil(engine, [&] { return !video.Hidden(); }));
    engine.Frame(1.0 / 60.0);
    EXPECT_GT(video.GetPainter().FrameNumber(), hidden) << "drawing resumes when shown again";
}

// The session bus's buffer that a window leaves at exit is in cmake/LeakSuppressions.txt,
// which every sanitizer-built program carries.
