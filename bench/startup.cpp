// Start-up and memory of the whole game, as a player meets them:
//  - first_frame_ms_headless, first_frame_ms_window: from starting the `corvella` program to
//    the end of its first frame, with the scene built and its clips synthesised (and in a
//    window, fonts opened, the picture drawn and presented), headless and in a window under
//    Xvfb; the run's script is `frames 1` then `dump`, and the dump's trace line marks the
//    moment, read by this program from the game's standard output;
//  - peak_rss_mb_window_1080: the peak resident memory of a 1080 × 1920 window under Xvfb,
//    from the menu into ten seconds of a game played by the autopilot;
//  - peak_rss_mb: the peak resident memory of a headless run with 1,000 balls in play (the
//    game's own pool: `createBalls` and `SpawnBalls` of the level flow), measured on this
//    program started again in a child mode that runs the game in its own process.
// Each figure is the median of several starts. The benchmark's X server stays up and as it is
// from one start to the next, as a desktop's does (see bench::Xvfb).
//   bench_startup [--starts N] [--corvella PATH] [--display :N]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "Process.h"
#include "app/Application.h"
#include "content/GameContent.h"
#include "platform/Engine.h"
#include "platform/EngineSystem.h"
#include "playfield/LevelPlayController.h"

namespace {
namespace fs = std::filesystem;
using bench::Child;
using bench::Environment;
using bench::Spawn;
using bench::Xvfb;

constexpr int kBalls = 1000;
constexpr const char* kBallsChildFlag = "--thousand-balls-child";
constexpr const char* kFirstFrameScript = "frames 1\ndump\nquit\n";
/// Into a game, 1,000 balls released at its first frame, ten seconds of play with them.
constexpr const char* kBallsScript =
    "store Tut 1\n"
    "until screen name=MenuScreen\n"
    "click OnPlayButtonClicked\n"
    "until level level=1\n"
    "wait 10\n"
    "quit\n";

double NowMs() {
    return bench::NowUs() / 1000.0;
}

std::string Scratch(const std::string& name) {
    const fs::path p =
        fs::temp_directory_path() / ("corvella-startup-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

void WriteFile(const std::string& path, const char* text) {
    std::ofstream(path) << text;
}

/// When the lines of one start's trace arrived, in milliseconds from the start.
struct StartTimes {
    double firstLine = 0.0;   ///< the program is loaded and its run has begun
    double systems = 0.0;     ///< video, input, audio, the services and the scene are built (the
                              ///< games service's sign-in, asked for as the scene starts)
    double firstFrame = 0.0;  ///< the first frame is over (the dump after it)
};

/// The `rt` field of a trace line, in milliseconds.
double RealMs(const std::string& line) {
    const std::size_t at = line.find("\"rt\":");
    return at == std::string::npos ? 0.0 : std::atof(line.c_str() + at + 5) * 1000.0;
}

/// Reads the game's trace from its output to the end and reaps it; the times are measured
/// here for the first line and the dump, and taken from the trace's own clock in between.
std::optional<StartTimes> ReadStart(Child& c, double start, int* status) {
    StartTimes times;
    bool first = false, signedIn = false, dumped = false;
    double firstRt = 0.0;
    std::string pending;
    char buffer[8192];
    for (ssize_t n; (n = ::read(c.out, buffer, sizeof buffer)) > 0;) {
        const double now = NowMs() - start;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
            const std::string line = pending.substr(0, nl);
            if (!first) {
                first = true;
                times.firstLine = now;
                firstRt = RealMs(line);
            }
            if (!signedIn && line.find("\"ev\":\"games\"") != std::string::npos) {
                signedIn = true;
                times.systems = times.firstLine + RealMs(line) - firstRt;
            }
            if (!dumped && line.find("\"ev\":\"dump\"") != std::string::npos) {
                dumped = true;
                times.firstFrame = now;
            }
        }
    }
    ::close(c.out);
    ::waitpid(c.pid, status, 0);
    if (!dumped) return std::nullopt;
    return times;
}

/// One start of `corvella` that runs one frame.
std::optional<StartTimes> FirstFrame(const std::string& corvella, bool headless,
                                     const std::vector<std::string>& env, const std::string& scratch,
                                     int run) {
    const std::string dir = scratch + "/start-" + std::to_string(run);
    fs::create_directories(dir);
    WriteFile(dir + "/script.txt", kFirstFrameScript);
    std::vector<std::string> args{corvella, "--script", dir + "/script.txt", "--trace",    "-",
                                  "--seed", "1",        "--data-dir",        dir + "/data"};
    if (headless) args.insert(args.begin() + 1, "--headless");
    const double start = NowMs();
    std::optional<Child> c = Spawn(args, env, dir + "/stderr.txt");
    if (!c) return std::nullopt;
    int status = 0;
    const std::optional<StartTimes> times = ReadStart(*c, start, &status);
    if (!times || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream err(dir + "/stderr.txt");
        std::string line;
        std::getline(err, line);
        std::fprintf(stderr, "bench_startup: %s start %d failed (status %d): %s\n",
                     headless ? "headless" : "window", run, WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                     line.c_str());
        return std::nullopt;
    }
    return times;
}

/// Peak memory of one 1080 × 1920 window run: the menu, then a game the autopilot plays.
std::optional<double> WindowPeakRssMb(const std::string& corvella, const std::vector<std::string>& env,
                                      const std::string& scratch, int run) {
    const std::string dir = scratch + "/window-1080-" + std::to_string(run);
    fs::create_directories(dir);
    WriteFile(dir + "/script.txt",
              "store Tut 1\nuntil screen name=MenuScreen\nwait 1\nclick OnPlayButtonClicked\nautoplay on\n"
              "wait 10\nquit\n");
    std::optional<Child> c = Spawn({corvella, "--window", "1080x1920", "--script", dir + "/script.txt",
                                    "--seed", "1", "--data-dir", dir + "/data"},
                                   env, dir + "/stderr.txt");
    if (!c) return std::nullopt;
    char buffer[256];
    while (::read(c->out, buffer, sizeof buffer) > 0) {
    }
    ::close(c->out);
    int status = 0;
    struct rusage usage {};
    ::wait4(c->pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_startup: the 1080x1920 window run failed; see %s/stderr.txt\n",
                     dir.c_str());
        return std::nullopt;
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

/// Puts 1,000 balls in play through the level flow's own pool once the first level is built,
/// and keeps the most balls seen in play.
class ThousandBalls final : public EngineSystem {
public:
    void PreUpdate() override {
        LevelPlayController* flow = LevelPlayController::instance;
        if (flow == nullptr || flow->level < 1) return;
        if (!released) {
            const int have = static_cast<int>(flow->Balls().size());
            if (have < kBalls) flow->createBalls(kBalls - have);
            flow->SpawnBalls();
            released = true;
        }
        mostInPlay = std::max(mostInPlay, flow->levelBalls.size());
    }
    bool released = false;
    std::size_t mostInPlay = 0;
};

/// The child mode: the game headless in this process with 1,000 balls; prints the most balls
/// seen in play. The parent reads the peak memory from the process's resource use.
int RunWithThousandBalls(const std::string& scratch) {
    WriteFile(scratch + "/script.txt", kBallsScript);
    RunOptions options;
    options.headless = true;
    options.seed = 1;
    options.scriptPath = scratch + "/script.txt";
    options.dataDir = scratch + "/data";
    ThousandBalls* balls = nullptr;
    Application app(options, [&](Engine& engine) {
        RegisterGameContent(engine);
        balls = &engine.AddSystem(std::make_unique<ThousandBalls>());
    });
    const int status = app.Run();
    std::printf("balls_in_play=%zu\n", balls != nullptr ? balls->mostInPlay : 0);
    return status;
}

std::optional<double> PeakRssMb(const std::string& self, const std::string& scratch, int run,
                                std::size_t* balls) {
    const std::string dir = scratch + "/balls-" + std::to_string(run);
    fs::create_directories(dir);
    std::optional<Child> c = Spawn({self, kBallsChildFlag, dir}, Environment({}), dir + "/stderr.txt");
    if (!c) return std::nullopt;
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(c->out, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(c->out);
    int status = 0;
    struct rusage usage {};
    ::wait4(c->pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_startup: the run with %d balls failed; see %s/stderr.txt\n", kBalls,
                     dir.c_str());
        return std::nullopt;
    }
    std::sscanf(out.c_str(), "balls_in_play=%zu", balls);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::string Figure(const std::vector<double>& values) {
    if (values.empty()) return "nan";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", bench::Median(values));
    return text;
}

std::string SelfDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kBallsChildFlag) return RunWithThousandBalls(argv[2]);

    int starts = 7;
    const std::string self = SelfDir();
    // This program sits in build/<preset>/bench/, the game in build/<preset>/.
    std::string corvella = (fs::path(self).parent_path().parent_path() / "corvella").string();
    std::string display;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--starts" && i + 1 < argc) {
            starts = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--corvella" && i + 1 < argc) {
            corvella = argv[++i];
        } else if (a == "--display" && i + 1 < argc) {
            display = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_startup [--starts N] [--corvella PATH] [--display :N]\n");
            return 2;
        }
    }
    if (!fs::exists(corvella)) {
        std::fprintf(stderr,
                     "bench_startup: no game at %s; build the corvella target or pass --corvella PATH\n",
                     corvella.c_str());
        return 1;
    }
    const std::string scratch = Scratch("runs");

    // SDL's dummy audio driver stands for a sound card: the start opens the mixer and converts
    // the first music as a player's would, whether or not this machine has one.
    const std::vector<std::string> headlessEnv = Environment({"SDL_AUDIODRIVER=dummy"});
    std::vector<StartTimes> headless;
    for (int i = 0; i < starts; ++i) {
        if (auto t = FirstFrame(corvella, true, headlessEnv, scratch, i)) headless.push_back(*t);
    }

    std::unique_ptr<Xvfb> xvfb;
    if (display.empty()) {
        xvfb = std::make_unique<Xvfb>("1200x2000x24");  // room for a 1080 x 1920 window
        if (xvfb->Running()) display = xvfb->Display();
    }
    std::vector<StartTimes> window;
    std::vector<double> windowRss;
    const int rssRuns = std::max(3, starts / 2);
    if (display.empty()) {
        std::fprintf(stderr,
                     "bench_startup: no X server could be started (is xvfb installed?); no window figure\n");
    } else {
        const std::vector<std::string> windowEnv =
            Environment({"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"});
        for (int i = 0; i < starts; ++i) {
            if (auto t = FirstFrame(corvella, false, windowEnv, scratch, starts + i)) window.push_back(*t);
        }
        for (int i = 0; i < rssRuns; ++i) {
            if (auto mb = WindowPeakRssMb(corvella, windowEnv, scratch, i)) windowRss.push_back(*mb);
        }
    }
    xvfb.reset();

    std::vector<double> rss;
    std::size_t balls = 0;
    for (int i = 0; i < rssRuns; ++i) {
        if (auto mb = PeakRssMb(self, scratch, i, &balls)) rss.push_back(*mb);
    }
    fs::remove_all(fs::path(scratch));

    // Each start, then the medians of its parts: the program loaded; the devices, the services
    // and the scene built; the first frame run (in a window: drawn and presented).
    auto report = [](const char* mode, const std::vector<StartTimes>& runs) {
        std::vector<double> load, systems, frame, total;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const StartTimes& t = runs[i];
            std::printf("start=%zu mode=%s first_frame_ms=%.1f\n", i + 1, mode, t.firstFrame);
            load.push_back(t.firstLine);
            systems.push_back(t.systems - t.firstLine);
            frame.push_back(t.firstFrame - t.systems);
            total.push_back(t.firstFrame);
        }
        std::printf("%s_parts_ms load=%s devices_and_scene=%s first_frame=%s\n", mode, Figure(load).c_str(),
                    Figure(systems).c_str(), Figure(frame).c_str());
        return Figure(total);
    };
    const std::string headlessMs = report("headless", headless);
    const std::string windowMs = report("window", window);
    for (std::size_t i = 0; i < rss.size(); ++i)
        std::printf("run=%zu peak_rss_mb=%.1f balls_in_play=%zu\n", i + 1, rss[i], balls);
    std::printf(
        "first_frame_ms_headless=%s first_frame_ms_window=%s peak_rss_mb=%s peak_rss_mb_window_1080=%s\n",
        headlessMs.c_str(), windowMs.c_str(), Figure(rss).c_str(), Figure(windowRss).c_str());
    const bool complete =
        static_cast<int>(headless.size()) == starts && static_cast<int>(window.size()) == starts &&
        static_cast<int>(rss.size()) == rssRuns && static_cast<int>(windowRss.size()) == rssRuns;
    return complete ? 0 : 1;
}
