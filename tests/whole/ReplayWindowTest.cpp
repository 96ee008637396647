// Games played in a real window on an X server of the test's own, with the pointer and the
// keys driven by xdotool, then verified headless: every checkpoint matches, and the
// verification writes the trace the window wrote, line for line (real time aside), up to the
// game's end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../app/RunHelpers.h"
#include "Process.h"
#include "TracePipe.h"
#include "platform/TraceEvents.h"

namespace fs = std::filesystem;

namespace {
/// The trace's lines of play: without the run's first and last lines, the script's dumps
/// (a replay runs no script), and without real time.
std::vector<std::string> PlayLines(const std::vector<std::string>& lines) {
    std::vector<std::string> play;
    for (const std::string& l : lines) {
        const std::string ev = testrun::Field(l, "ev");
        if (ev == "\"start\"" || ev == "\"end\"" || ev == "\"dump\"" || l.empty()) continue;
        play.push_back(testrun::WithoutRealTime(l));
    }
    return play;
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

struct WindowGame {
    int seed;
    /// Played to its game over (no second chance); otherwise left through the pause screen
    /// (or, lost before that, its second chance declined).
    bool toGameOver;
};

class ReplayWindow : public ::testing::TestWithParam<WindowGame> {};

TEST_P(ReplayWindow, AGamePlayedInAWindowVerifiesHeadlessWithTheSameTrace) {
    if (!fs::exists("/usr/bin/xdotool") || !fs::exists("/usr/bin/Xvfb")) {
        GTEST_SKIP() << "needs xvfb and xdotool (scripts/install-deps installs them)";
    }
    const WindowGame g = GetParam();
    bench::Xvfb xvfb("600x1000x24");
    ASSERT_TRUE(xvfb.Running());
    const fs::path folder = testrun::FreshFolder("replay-window-" + std::to_string(g.seed));
    const fs::path data = folder / "data";
    const fs::path script = folder / "marks.script";
    // The script only waits for the moments the test acts on and ends the run; the input
    // comes from the X server.
    // The script paces the test (a `dump` every 0.1 s for 5 s once the game is on) and then
    // ends the run when the menu is back; the input comes from the X server.
    constexpr int kPaces = 50;
    {
        std::ofstream marks(script);
        // The first dump marks the menu standing for a second: a click while its window is
        // still opening can be lost.
        marks << "store Tut 1\nuntil screen name=MenuScreen within 300\nwait 1\ndump\n"
                 "until level level=1 within 60\n";
        for (int i = 0; i < kPaces; ++i) marks << "wait 0.1\ndump\n";
        marks << "until screen name=MenuScreen within 300\nwait 1\nquit\n";
    }
    std::vector<std::string> args{CORVELLA_BINARY,
                                  "--window",
                                  "540x960",
                                  "--seed",
                                  std::to_string(g.seed),
                                  "--data-dir",
                                  data.string(),
                                  "--script",
                                  script.string(),
                                  "--trace",
                                  "-"};
    if (g.toGameOver) args.push_back("--no-ads");
    std::optional<bench::Child> game =
        bench::Spawn(args, bench::Environment({"DISPLAY=" + xvfb.Display(), "SDL_AUDIODRIVER=dummy"}),
                     (folder / "stderr").string());
    ASSERT_TRUE(game.has_value());
    // A failed step leaves no game running behind it.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (::kill(pid, 0) == 0) ::kill(pid, SIGKILL);
        }
    } reaper{game->pid};
    TracePipe trace(game->out);
    auto xdo = [&](std::vector<std::string> a) { return bench::XDoTool(xvfb.Display(), a); };

    ASSERT_TRUE(trace.UntilEvent(TraceEvents::kScreen, "MenuScreen"));
    std::string ids;
    ASSERT_TRUE(bench::XDoTool(
        xvfb.Display(), {"search", "--sync", "--onlyvisible", "--pid", std::to_string(game->pid)}, &ids));
    std::string window;
    std::istringstream(ids) >> window;
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(trace.UntilEvent(TraceEvents::kDump)) << trace.All();
    ASSERT_TRUE(xdo({"mousemove", "--window", window, "270", "670", "click", "1"}));
    ASSERT_TRUE(trace.UntilEvent(TraceEvents::kLevel)) << "the click on Play was lost\n" << trace.All();
    auto paced = [&](int dumps) {
        for (int i = 0; i < dumps; ++i) ASSERT_TRUE(trace.UntilEvent(TraceEvents::kDump)) << trace.All();
    };
    // A drag of the paddle to and fro, a different path for each seed, one step a pace; then
    // an arrow key held for a second.
    ASSERT_TRUE(xdo({"mousemove", "--window", window, "270", "880", "mousedown", "1"}));
    for (int step = 0; step < 30; ++step) {
        paced(1);
        const int x = 60 + (step * (37 + g.seed * 11)) % 420;
        ASSERT_TRUE(xdo({"mousemove", "--window", window, std::to_string(x), "880"}));
    }
    ASSERT_TRUE(xdo({"mouseup", "1"}));
    const char* arrow = g.seed % 2 ? "Left" : "Right";
    ASSERT_TRUE(xdo({"keydown", "--window", window, arrow}));
    paced(10);
    ASSERT_TRUE(xdo({"keyup", "--window", window, arrow}));
    // Left through the pause screen's "Main menu" once its window is up, or played on to the
    // game over; the back key declines a second-chance offer and leaves the game-over screen.
    if (!g.toGameOver) {
        ASSERT_TRUE(xdo({"key", "--window", window, "Escape"}));
    }
    paced(10);
    auto current = [&] {
        std::string name;
        for (const std::string& l : trace.lines) {
            if (testrun::Field(l, "ev") == "\"screen\"") name = testrun::Field(l, "name");
        }
        return name;
    };
    // The way back to the menu is taken once the script waits for it.
    auto pacesOver = [&] {
        int seen = -1;  // the menu's mark is no pace
        for (const std::string& l : trace.lines) seen += testrun::Field(l, "ev") == "\"dump\"" ? 1 : 0;
        for (; seen < kPaces; ++seen) ASSERT_TRUE(trace.UntilEvent(TraceEvents::kDump)) << trace.All();
    };
    for (std::string name = current();;) {
        if (name == "\"PauseScreen\"") {
            pacesOver();
            ASSERT_TRUE(xdo({"mousemove", "--window", window, "270", "610", "click", "1"}));
        } else if (name == "\"RewardScreen\"" || name == "\"GameOverScreen\"") {
            if (name == "\"GameOverScreen\"") pacesOver();
            ASSERT_TRUE(xdo({"key", "--window", window, "Escape"}));
        } else if (name == "\"MenuScreen\"") {
            break;
        }
        std::string line;
        ASSERT_TRUE(trace.Until("\"ev\":\"screen\"", &line)) << trace.All();
        name = testrun::Field(line, "name");
    }
    trace.ToEnd();
    ::close(game->out);
    int status = -1;
    ::waitpid(game->pid, &status, 0);
    std::stringstream err;
    err << std::ifstream(folder / "stderr").rdbuf();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << err.str();

    const fs::path replay = data / "replays" / "game-000001.cvr";
    ASSERT_TRUE(fs::exists(replay)) << err.str();
    const fs::path verifyTrace = folder / "verify.jsonl";
    const std::string command = std::string(CORVELLA_BINARY) + " --headless --replay " + replay.string() +
                                " --verify --trace " + verifyTrace.string();
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[512];
    std::string line;
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) line.append(buf, n);
    const int raw = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << line;
    const std::string checks = line.substr(line.find("checkpoints=") + 12);
    const std::string matched = checks.substr(0, checks.find('/'));
    EXPECT_EQ(matched + "/" + matched + "\n", checks) << line;
    EXPECT_EQ(line.rfind("verified=yes ", 0), 0u) << line;

    const std::vector<std::string> played = PlayLines(trace.lines);
    const std::vector<std::string> verified = PlayLines(ReadLines(verifyTrace));
    ASSERT_GT(verified.size(), 20u);
    ASSERT_LE(verified.size(), played.size());
    for (std::size_t i = 0; i < verified.size(); ++i) {
        ASSERT_EQ(verified[i], played[i]) << "line " << i << " of the verification's trace";
    }
    if (g.toGameOver) {
        bool gameOver = false;
        for (const std::string& l : verified)
            gameOver = gameOver || l.find("\"name\":\"OnGameOver\"") != std::string::npos;
        EXPECT_TRUE(gameOver);
    }
}

INSTANTIATE_TEST_SUITE_P(FiveGames, ReplayWindow,
                         ::testing::Values(WindowGame{1, false}, WindowGame{2, true}, WindowGame{3, false},
                                           WindowGame{4, true}, WindowGame{5, false}),
                         [](const auto& p) { return "Seed" + std::to_string(p.param.seed); });
}  // namespace
