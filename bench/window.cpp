// What a window costs the machine: the `corvella` program in a window on an X server of this
// benchmark's own (Xvfb with GLX), at 540 × 960 and at 1080 × 1920, on SDL's software renderer
// and on OpenGL (Mesa's llvmpipe: SDL_RENDER_DRIVER=opengl, LIBGL_ALWAYS_SOFTWARE=1). Each run
// walks through the screens (menu, settings, help, shop, quit, play, pause, the second-chance
// offer, game over), stays on each for a while, then has its window unmapped, as a window
// manager does when it minimises a window. Prints, per renderer, size and screen,
//   renderer=R size=WxH screen=NAME cpu_pct=… fps=… interval_p99_ms=… load=…
// and per renderer and size
//   renderer=R size=WxH minimized_cpu_pct=… minimized_fps=… peak_rss_mb=… load=…
// cpu_pct: the game process's processor time over wall time on the screen, in per cent of one
// core (the X server's own work is not counted); fps: frames a second, from the trace's frame
// numbers; interval_p99_ms: the 99th percentile of the frame intervals there (the game writes
// each window frame's time step into the file CORVELLA_FRAME_TIMES names); load: the machine's
// one-minute load average as the line is printed; peak_rss_mb: the process's peak resident
// memory over the whole run. Each figure is the median of the runs.
//   bench_window [--runs N] [--corvella PATH] [--seconds S] [--renderer software|opengl|both]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "Process.h"

namespace {
namespace fs = std::filesystem;

/// Processor seconds (user and system) the process has used so far.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    // After the name: state, ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt, majflt,
    // cmajflt, utime, stime.
    unsigned long long utime = 0, stime = 0;
    for (int i = 0; i < 11 && rest >> field; ++i) {
    }
    rest >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double Now() {
    return bench::NowUs() / 1e6;
}

/// The frame number (`f`) of a trace line.
long long FrameOf(const std::string& line) {
    const std::size_t at = line.find("\"f\":");
    return at == std::string::npos ? -1 : std::atoll(line.c_str() + at + 4);
}

/// The screens a run stays on, in order, and how the script reaches each from the one before.
struct Stop {
    const char* name;
    const char* reach;
};
constexpr Stop kStops[] = {
    {"menu", "until screen name=MenuScreen\n"},
    {"settings", "click OnSettingButtonClicked\n"},
    {"help", "click OnHelpClicked\n"},
    {"shop", "click OnClose\nclick OnCloseClicked\nclick OnShopClicked\n"},
    {"quit", "click OnCloseClicked\nkey back\n"},
    {"play", "click NoClicked\nclick OnPlayButtonClicked\nautoplay on\n"},
    {"pause", "click Pause\n"},
    // The autopilot would answer the offer itself.
    {"offer", "click OnResume\nautoplay skill 0\nuntil screen name=RewardScreen within 300\nautoplay off\n"},
    {"gameover", "click NoReward\nuntil screen name=GameOverScreen within 30\n"},
};
constexpr std::size_t kStopCount = sizeof kStops / sizeof kStops[0];

struct Screen {
    double cpu = 0.0;
    double fps = 0.0;
    double p99 = 0.0;
};

struct Run {
    Screen screens[kStopCount];
    double hiddenCpu = 0.0;
    double hiddenFps = 0.0;
    double peakRssMb = 0.0;
};

double Load() {
    std::ifstream in("/proc/loadavg");
    double one = 0.0;
    in >> one;
    return one;
}

/// Reads trace lines from the child until one contains `what`; calls `seen` with it.
bool Until(bench::Child& c, std::string& pending, const std::string& what, std::string* line) {
    char buffer[4096];
    for (;;) {
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            const std::string l = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (l.find(what) != std::string::npos) {
                if (line != nullptr) *line = l;
                return true;
            }
        }
        const ssize_t n = ::read(c.out, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<Run> OneRun(const std::string& corvella, const std::string& display,
                          const std::string& renderer, int w, int h, double seconds,
                          const std::string& scratch) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string dir = scratch + "/" + renderer + "-" + size;
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Two `dump`s around each screen mark what is measured; the window is unmapped after the
    // last screen's.
    std::string script = "store Tut 1\nads ready yes\n";
    char wait[64];
    std::snprintf(wait, sizeof wait, "wait 1\ndump\nwait %.1f\ndump\n", seconds);
    for (const Stop& stop : kStops) script += std::string(stop.reach) + wait;
    std::snprintf(wait, sizeof wait, "wait %.1f\ndump\nquit\n", seconds + 2.0);
    script += wait;
    std::ofstream(dir + "/script.txt") << script;
    std::vector<std::string> env{"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                                 "CORVELLA_FRAME_TIMES=" + dir + "/frames.txt"};
    if (renderer == "opengl") {
        env.push_back("SDL_RENDER_DRIVER=opengl");
        env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    } else {
        env.push_back("SDL_RENDER_DRIVER=software");
    }
    std::optional<bench::Child> c = bench::Spawn({corvella, "--window", size, "--script", dir + "/script.txt",
                                                  "--trace", "-", "--seed", "1", "--data-dir", dir + "/data"},
                                                 bench::Environment(env), dir + "/stderr.txt");
    if (!c) return std::nullopt;
    Run run;
    std::string pending, line;
    bool ok = true;
    long long frames[kStopCount][2] = {};
    for (std::size_t i = 0; ok && i < kStopCount; ++i) {
        if (!Until(*c, pending, "\"ev\":\"dump\"", &line)) {
            ok = false;
            break;
        }
        const double cpu0 = CpuSeconds(c->pid), t0 = Now();
        frames[i][0] = FrameOf(line);
        if (!Until(*c, pending, "\"ev\":\"dump\"", &line)) {
            ok = false;
            break;
        }
        const double dt = Now() - t0;
        frames[i][1] = FrameOf(line);
        run.screens[i].cpu = 100.0 * (CpuSeconds(c->pid) - cpu0) / dt;
        run.screens[i].fps = static_cast<double>(frames[i][1] - frames[i][0]) / dt;
    }
    if (ok) {
        // Unmapped, as a window manager hides a minimised window.
        std::string ids;
        ok = bench::XDoTool(display, {"search", "--name", "Corvella"}, &ids) && !ids.empty();
        std::istringstream list(ids);
        for (std::string id; ok && list >> id;) ok = bench::XDoTool(display, {"windowunmap", id});
        const long long f0 = FrameOf(line);
        const double hiddenSince = Now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        const double cpu0 = CpuSeconds(c->pid), t0 = Now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double dt = Now() - t0;
        run.hiddenCpu = 100.0 * (CpuSeconds(c->pid) - cpu0) / dt;
        ok = ok && Until(*c, pending, "\"ev\":\"dump\"", &line);
        run.hiddenFps = static_cast<double>(FrameOf(line) - f0) / (Now() - hiddenSince);
    }
    while (Until(*c, pending, "\n", nullptr)) {
    }
    ::close(c->out);
    int status = 0;
    struct rusage usage {};
    ::wait4(c->pid, &status, 0, &usage);
    run.peakRssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_window: the run on %s at %s failed; see %s/stderr.txt\n",
                     renderer.c_str(), size.c_str(), dir.c_str());
        return std::nullopt;
    }
    // The frame intervals of each screen: line k of the file is the time step before frame k.
    std::vector<double> intervals;
    {
        std::ifstream in(dir + "/frames.txt");
        for (long long us = 0; in >> us;) intervals.push_back(static_cast<double>(us) / 1000.0);
    }
    for (std::size_t i = 0; i < kStopCount; ++i) {
        const auto from = static_cast<std::size_t>(std::max(frames[i][0], 0LL));
        const auto to = std::min(static_cast<std::size_t>(std::max(frames[i][1], 0LL)), intervals.size());
        if (from < to) {
            run.screens[i].p99 =
                bench::Percentile(std::vector<double>(intervals.begin() + static_cast<std::ptrdiff_t>(from),
                                                      intervals.begin() + static_cast<std::ptrdiff_t>(to)),
                                  99.0);
        }
    }
    return run;
}

std::string SelfPath() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}
}  // namespace

int main(int argc, char** argv) {
    int runs = 1;
    double seconds = 4.0;
    std::vector<std::string> renderers{"software", "opengl"};
    std::string corvella = (fs::path(SelfPath()).parent_path().parent_path() / "corvella").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::max(1.0, std::atof(argv[++i]));
        } else if (a == "--corvella" && i + 1 < argc) {
            corvella = argv[++i];
        } else if (a == "--renderer" && i + 1 < argc &&
                   (std::string(argv[i + 1]) == "software" || std::string(argv[i + 1]) == "opengl" ||
                    std::string(argv[i + 1]) == "both")) {
            const std::string r = argv[++i];
            renderers =
                r == "both" ? std::vector<std::string>{"software", "opengl"} : std::vector<std::string>{r};
        } else {
            std::fprintf(stderr,
                         "usage: bench_window [--runs N] [--corvella PATH] [--seconds S] "
                         "[--renderer software|opengl|both]\n");
            return 2;
        }
    }
    if (!fs::exists(corvella)) {
        std::fprintf(stderr,
                     "bench_window: no game at %s; build the corvella target or pass --corvella PATH\n",
                     corvella.c_str());
        return 1;
    }
    if (!fs::exists("/usr/bin/xdotool")) {
        std::fprintf(stderr, "bench_window: xdotool is missing; scripts/bench window installs it\n");
        return 1;
    }
    bench::Xvfb xvfb("1200x2000x24");
    if (!xvfb.Running()) {
        std::fprintf(stderr, "bench_window: no X server could be started (is xvfb installed?)\n");
        return 1;
    }
    const std::string scratch =
        (fs::temp_directory_path() / ("corvella-window-" + std::to_string(::getpid()))).string();
    bool complete = true;
    for (const std::string& renderer : renderers) {
        for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
            std::vector<Run> done;
            for (int r = 0; r < runs; ++r) {
                const std::optional<Run> run =
                    OneRun(corvella, xvfb.Display(), renderer, w, h, seconds, scratch);
                if (run) {
                    done.push_back(*run);
                } else {
                    complete = false;
                }
            }
            if (done.empty()) continue;
            auto median = [&](auto field) {
                std::vector<double> v;
                for (const Run& r : done) v.push_back(field(r));
                return bench::Median(v);
            };
            for (std::size_t i = 0; i < kStopCount; ++i) {
                std::printf(
                    "renderer=%s size=%dx%d screen=%s cpu_pct=%.1f fps=%.1f interval_p99_ms=%.2f load=%.2f\n",
                    renderer.c_str(), w, h, kStops[i].name,
                    median([&](const Run& r) { return r.screens[i].cpu; }),
                    median([&](const Run& r) { return r.screens[i].fps; }),
                    median([&](const Run& r) { return r.screens[i].p99; }), Load());
            }
            std::printf(
                "renderer=%s size=%dx%d minimized_cpu_pct=%.1f minimized_fps=%.1f peak_rss_mb=%.1f "
                "load=%.2f\n",
                renderer.c_str(), w, h, median([](const Run& r) { return r.hiddenCpu; }),
                median([](const Run& r) { return r.hiddenFps; }),
                median([](const Run& r) { return r.peakRssMb; }), Load());
            std::fflush(stdout);
        }
    }
    fs::remove_all(scratch);
    return complete ? 0 : 1;
}
