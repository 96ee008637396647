// The game's window on a 1366x768 X server with a real window manager (openbox): at the first
// start its frame lies inside the screen, it shows the game's own icon, and a second start
// puts back the place and size the player gave it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "Process.h"
#include "TracePipe.h"
#include "WholeGameRun.h"

namespace {
namespace fs = std::filesystem;

/// The window's own area and the window manager's frame around it, as the X server says.
struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};

int Number(const std::string& text, const std::string& label) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(label + R"(:\s+(-?[0-9]+))"))) return -100000;
    return std::stoi(m[1].str());
}

bool Measure(const std::string& display, const std::string& window, Geometry& g) {
    const auto env = bench::Environment({"DISPLAY=" + display});
    std::string info, extents;
    if (!bench::RunToEnd({"/usr/bin/xwininfo", "-id", window}, env, &info) ||
        !bench::RunToEnd({"/usr/bin/xprop", "-id", window, "_NET_FRAME_EXTENTS"}, env, &extents))
        return false;
    g.x = Number(info, "Absolute upper-left X");
    g.y = Number(info, "Absolute upper-left Y");
    g.w = Number(info, "Width");
    g.h = Number(info, "Height");
    std::smatch m;
    if (!std::regex_search(extents, m, std::regex(R"(= ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+))")))
        return false;
    g.left = std::stoi(m[1].str());
    g.right = std::stoi(m[2].str());
    g.top = std::stoi(m[3].str());
    g.bottom = std::stoi(m[4].str());
    return true;
}

std::string Describe(const Geometry& g) {
    return std::to_string(g.w) + "x" + std::to_string(g.h) + "+" + std::to_string(g.x) + "+" +
           std::to_string(g.y) + " frame " + std::to_string(g.left) + "," + std::to_string(g.right) + "," +
           std::to_string(g.top) + "," + std::to_string(g.bottom);
}

/// A window manager on the display, until the object goes.
class WindowManager {
    static constexpr const char* kReady = "window-manager-started";

public:
    /// `home`: where it keeps its cache and log.
    WindowManager(const std::string& display, const fs::path& home) {
        const auto env = bench::Environment({"DISPLAY=" + display, "HOME=" + home.string(),
                                             "XDG_CACHE_HOME=" + (home / ".cache").string(),
                                             "XDG_CONFIG_HOME=" + (home / ".config").string()});
        // Openbox names itself on the root window before it has finished starting, and a window
        // mapped in between is never framed (nor mapped: SDL then waits for it forever). The
        // command it runs once started says when it takes windows.
        child = bench::Spawn({"/usr/bin/openbox", "--startup", "/bin/echo " + std::string(kReady)}, env,
                             "/dev/null");
        if (child) ready = TracePipe(child->out).Until(kReady);
    }
    ~WindowManager() {
        if (!child) return;
        ::close(child->out);
        ::kill(child->pid, SIGTERM);
        ::waitpid(child->pid, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool ready = false;

private:
    std::optional<bench::Child> child;
};

/// One start of the game: waits until the window has been placed (the script's `dump`),
/// then `act` runs with the window's id; the game quits when the focus reaches the second
/// button of the menu (the test presses Tab).
constexpr const char* kScript = R"(until focus name=OnPlayButtonClicked within 30
frames 60
dump
until focus name=OnSettingButtonClicked within 30
frames 5
quit
)";

template <class Act>
void StartOnce(const std::string& display, const fs::path& home, const std::string& label, Act act) {
    SCOPED_TRACE(label);
    std::ofstream(home / "script.txt") << kScript;
    const std::vector<std::string> args{
        CORVELLA_BINARY,         "--script", (home / "script.txt").string(), "--trace", "-", "--data-dir",
        (home / "data").string()};
    const auto env =
        bench::Environment({"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "HOME=" + home.string()});
    std::optional<bench::Child> game = bench::Spawn(args, env, (home / ("stderr-" + label)).string());
    ASSERT_TRUE(game.has_value());
    // A start that fails half-way leaves no game behind for the next one to meet.
    struct Reaper {
        bench::Child& child;
        bool reaped = false;
        ~Reaper() {
            if (reaped) return;
            ::close(child.out);
            ::kill(child.pid, SIGKILL);
            ::waitpid(child.pid, nullptr, 0);
        }
    } reaper{*game};
    TracePipe trace(game->out);
    std::string window;
    ASSERT_TRUE(bench::XDoTool(display, {"search", "--sync", "--name", "^Corvella"}, &window));
    window = window.substr(0, window.find('\n'));
    ASSERT_TRUE(trace.UntilEvent("dump")) << trace.All();
    act(window);
    EXPECT_TRUE(bench::XDoTool(display, {"windowfocus", "--sync", window, "key", "--clearmodifiers", "Tab"}));
    EXPECT_TRUE(trace.UntilEvent("end")) << trace.All();
    ::close(game->out);
    int status = 0;
    ::waitpid(game->pid, &status, 0);
    reaper.reaped = true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
}  // namespace

TEST(WindowPlacement, OnALaptopScreenTheFrameFitsTheIconIsTheGamesAndTheNextStartPutsBackItsPlace) {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xwininfo", "/usr/bin/xprop"}) {
        if (!fs::exists(tool)) FAIL() << "needs " << tool << ": scripts/install-deps --test installs it";
    }
    bench::Xvfb xvfb("1366x768x24");
    ASSERT_TRUE(xvfb.Running());
    const std::string& display = xvfb.Display();
    wholegame::TempFolder home("xplace");
    WindowManager wm(display, home.path / "wm");
    ASSERT_TRUE(wm.ready) << "openbox did not take the screen";

    Geometry first;
    ASSERT_NO_FATAL_FAILURE(StartOnce(display, home.path, "first", [&](const std::string& window) {
        ASSERT_TRUE(Measure(display, window, first));
        // The frame, title bar included, inside the screen; the picture's shape, as large as fits.
        EXPECT_GE(first.x - first.left, 0) << Describe(first);
        EXPECT_GE(first.y - first.top, 0) << Describe(first);
        EXPECT_LE(first.x + first.w + first.right, 1366) << Describe(first);
        EXPECT_LE(first.y + first.h + first.bottom, 768) << Describe(first);
        EXPECT_GE(first.h + first.top + first.bottom, 766) << "as tall as fits: " << Describe(first);
        EXPECT_LT(std::abs(first.w * 960 - first.h * 540), 960) << Describe(first);
        EXPECT_LE(std::abs((first.x - first.left) - (1366 - (first.x + first.w + first.right))), 2)
            << "centred: " << Describe(first);
        std::string icon;
        EXPECT_TRUE(bench::RunToEnd({"/usr/bin/xprop", "-id", window, "-notype", "_NET_WM_ICON"},
                                    bench::Environment({"DISPLAY=" + display}), &icon));
        EXPECT_EQ(icon.rfind("_NET_WM_ICON = \tIcon (128 x 128):", 0), 0u) << icon.substr(0, 200);
        // The player moves it and makes it smaller.
        EXPECT_TRUE(bench::XDoTool(display, {"windowsize", "--sync", window, "300", "533"}));
        EXPECT_TRUE(bench::XDoTool(display, {"windowmove", "--sync", window, "100", "120"}));
    }));
    Geometry moved;
    {
        // Where the window manager put it after the move (the frame's corner is what moved).
        ASSERT_NO_FATAL_FAILURE(StartOnce(display, home.path, "second", [&](const std::string& window) {
            ASSERT_TRUE(Measure(display, window, moved));
            EXPECT_EQ(moved.w, 300) << Describe(moved);
            EXPECT_EQ(moved.h, 533) << Describe(moved);
            EXPECT_GE(moved.x - moved.left, 95) << Describe(moved);
            EXPECT_LE(moved.x - moved.left, 105) << Describe(moved);
            EXPECT_GE(moved.y - moved.top, 115) << Describe(moved);
            EXPECT_LE(moved.y - moved.top, 125) << Describe(moved);
        }));
    }
    const std::string kept = wholegame::Contents(home.path / "data" / "window.txt");
    EXPECT_NE(kept.find("width 300\nheight 533\nfullscreen 0\nend\n"), std::string::npos) << kept;

    // A place that no longer fits the screen (a display that has gone) is not put back.
    std::ofstream(home.path / "data" / "window.txt")
        << "x 2000\ny 100\nwidth 300\nheight 533\nfullscreen 0\nend\n";
    StartOnce(display, home.path, "gone", [&](const std::string& window) {
        Geometry g;
        ASSERT_TRUE(Measure(display, window, g));
        EXPECT_EQ(g.w, first.w) << Describe(g);
        EXPECT_EQ(g.h, first.h) << Describe(g);
        EXPECT_EQ(g.x, first.x) << Describe(g);
        EXPECT_EQ(g.y, first.y) << Describe(g);
    });
}
