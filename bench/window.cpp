// What a window costs the machine: the `corvella` program in a window on an X server of this
// benchmark's own (Xvfb, software drawing, no vsync), at 540 × 960 and at 1080 × 1920. Each
// run idles on the menu, plays with the autopilot, then has its window unmapped, as a window
// manager does when it minimises a window. Prints per size
//   size=WxH menu_cpu_pct=… play_cpu_pct=… minimized_cpu_pct=… fps=… minimized_fps=… peak_rss_mb=…
// cpu_pct: the game process's processor time over wall time in each phase, in per cent of one
// core (the X server's own work is not counted); fps: frames a second on the menu, from the
// trace's frame numbers; peak_rss_mb: the process's peak resident memory over the whole run.
// Each figure is the median of the runs.
//   bench_window [--runs N] [--corvella PATH] [--seconds S]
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

struct Run {
    double menuCpu = 0.0;
    double playCpu = 0.0;
    double hiddenCpu = 0.0;
    double fps = 0.0;
    double hiddenFps = 0.0;
    double peakRssMb = 0.0;
};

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

std::optional<Run> OneRun(const std::string& corvella, const std::string& display, int w, int h,
                          double seconds, const std::string& scratch) {
    const std::string dir = scratch + "/" + std::to_string(w) + "x" + std::to_string(h);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each `dump` marks a phase; the benchmark measures between them and unmaps the window
    // after the fourth.
    char script[512];
    std::snprintf(script, sizeof script,
                  "store Tut 1\nuntil screen name=MenuScreen\nwait 1\ndump\nwait %.1f\ndump\n"
                  "click OnPlayButtonClicked\nautoplay on\nwait 1\ndump\nwait %.1f\ndump\n"
                  "wait %.1f\ndump\nquit\n",
                  seconds, seconds, seconds + 2.0);
    std::ofstream(dir + "/script.txt") << script;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::optional<bench::Child> c = bench::Spawn(
        {corvella, "--window", size, "--script", dir + "/script.txt", "--trace", "-", "--seed", "1",
         "--data-dir", dir + "/data"},
        bench::Environment({"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}), dir + "/stderr.txt");
    if (!c) return std::nullopt;
    Run run;
    std::string pending, line;
    bool ok = true;
    auto phase = [&](double* cpuPct, double* fps) {
        double cpu0 = 0.0, t0 = 0.0;
        long long f0 = 0;
        if (!Until(*c, pending, "\"ev\":\"dump\"", &line)) return false;
        cpu0 = CpuSeconds(c->pid), t0 = Now(), f0 = FrameOf(line);
        if (!Until(*c, pending, "\"ev\":\"dump\"", &line)) return false;
        const double dt = Now() - t0;
        *cpuPct = 100.0 * (CpuSeconds(c->pid) - cpu0) / dt;
        if (fps != nullptr) *fps = static_cast<double>(FrameOf(line) - f0) / dt;
        return true;
    };
    ok = phase(&run.menuCpu, &run.fps) && phase(&run.playCpu, nullptr);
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
        std::fprintf(stderr, "bench_window: the run at %s failed; see %s/stderr.txt\n", size.c_str(),
                     dir.c_str());
        return std::nullopt;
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
    std::string corvella = (fs::path(SelfPath()).parent_path().parent_path() / "corvella").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::max(1.0, std::atof(argv[++i]));
        } else if (a == "--corvella" && i + 1 < argc) {
            corvella = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_window [--runs N] [--corvella PATH] [--seconds S]\n");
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
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        std::vector<double> menu, play, hidden, fps, hiddenFps, rss;
        for (int r = 0; r < runs; ++r) {
            const std::optional<Run> run = OneRun(corvella, xvfb.Display(), w, h, seconds, scratch);
            if (!run) {
                complete = false;
                continue;
            }
            menu.push_back(run->menuCpu);
            play.push_back(run->playCpu);
            hidden.push_back(run->hiddenCpu);
            fps.push_back(run->fps);
            hiddenFps.push_back(run->hiddenFps);
            rss.push_back(run->peakRssMb);
        }
        if (menu.empty()) continue;
        std::printf(
            "size=%dx%d menu_cpu_pct=%.1f play_cpu_pct=%.1f minimized_cpu_pct=%.1f fps=%.1f "
            "minimized_fps=%.1f "
            "peak_rss_mb=%.1f\n",
            w, h, bench::Median(menu), bench::Median(play), bench::Median(hidden), bench::Median(fps),
            bench::Median(hiddenFps), bench::Median(rss));
        std::fflush(stdout);
    }
    fs::remove_all(scratch);
    return complete ? 0 : 1;
}
