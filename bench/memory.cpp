// Whether memory stays flat over a long game: a game played by the autopilot at skill 1 for 30
// game minutes at 1080 × 1920, every frame drawn, headless (SDL's software renderer into an
// off-screen picture), in a window on SDL's software renderer, and in a window on OpenGL
// (Mesa's llvmpipe), the windows on an X server of the benchmark's own with GLX. Each runs in
// a process of its own. Prints for each
//   renderer=R target=headless|window size=1080x1920 skill=1 minutes=30 rss_min1_mb=…
//   rss_min30_mb=… growth_mb=… textures_created=… textures_live=… shapes_min1_mb=… shapes_mb=…
//   turned_min1_mb=… turned_mb=… text_min1_mb=… text_mb=… load=…
// rss: the process's resident memory after the first game minute and at the end; textures:
// made by the drawing over the game, and still held at its end; shapes, turned, text: the bytes
// the painter's caches of shape pictures, turned copies and strings say they hold, after the
// first minute and at the end; load: the one-minute load
// average as the line is printed.
//   bench_memory [--minutes N] [--seed N] [--only headless|software|opengl]
// --only runs one of the three (so that they can run side by side in processes of their own).
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "GameRig.h"
#include "Process.h"
#include "platform/render/Painter.h"

namespace {
double RssMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double Load() {
    std::ifstream in("/proc/loadavg");
    double one = 0.0;
    in >> one;
    return one;
}

int Play(const char* renderer, bool window, int minutes, std::uint64_t seed) {
    bench::GameRig rig({.width = 1080, .height = 1920, .seed = seed, .window = window});
    if (rig.Video() == nullptr) {
        std::fprintf(stderr, "bench_memory: no picture on %s\n", renderer);
        return 1;
    }
    Painter& painter = rig.Video()->GetPainter();
    const long perMinute = 3600;
    double first = 0.0;
    auto mb = [](std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); };
    double shapes1 = 0.0, turned1 = 0.0, text1 = 0.0;
    for (long f = 1; f <= perMinute * minutes; ++f) {
        rig.Frame();
        if (!window) rig.Draw();  // a window draws every frame itself
        if (f == perMinute) {
            first = RssMb();
            shapes1 = mb(painter.ShapeTextureBytes());
            turned1 = mb(painter.TurnedTextureBytes());
            text1 = mb(painter.Texts().TextureBytes());
        }
    }
    const PaintCounts c = painter.Counts();
    const double last = RssMb();
    std::printf(
        "renderer=%s target=%s size=1080x1920 skill=1 minutes=%d rss_min1_mb=%.1f rss_min%d_mb=%.1f "
        "growth_mb=%.1f "
        "textures_created=%zu textures_live=%zu shapes_min1_mb=%.1f shapes_mb=%.1f turned_min1_mb=%.1f "
        "turned_mb=%.1f text_min1_mb=%.1f text_mb=%.1f load=%.2f\n",
        renderer, window ? "window" : "headless", minutes, first, minutes, last, last - first,
        c.texturesCreated, c.texturesCreated - c.texturesDestroyed, shapes1, mb(painter.ShapeTextureBytes()),
        turned1, mb(painter.TurnedTextureBytes()), text1, mb(painter.Texts().TextureBytes()), Load());
    std::fflush(stdout);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    int minutes = 30;
    std::uint64_t seed = 5;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--minutes" && i + 1 < argc) {
            minutes = std::max(2, std::atoi(argv[++i]));
        } else if (a == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--only" && i + 1 < argc &&
                   (std::string(argv[i + 1]) == "headless" || std::string(argv[i + 1]) == "software" ||
                    std::string(argv[i + 1]) == "opengl")) {
            only = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bench_memory [--minutes N] [--seed N] [--only headless|software|opengl]\n");
            return 2;
        }
    }
    bench::Xvfb xvfb("1200x2000x24");
    if (!xvfb.Running()) {
        std::fprintf(stderr, "bench_memory: no X server could be started (is xvfb installed?)\n");
        return 1;
    }
    struct Variant {
        const char* name;
        const char* renderer;
        bool window;
    };
    bool ok = true;
    for (const Variant v : {Variant{"headless", "software", false}, Variant{"software", "software", true},
                            Variant{"opengl", "opengl", true}}) {
        if (!only.empty() && only != v.name) continue;
        const pid_t pid = ::fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            setenv("DISPLAY", xvfb.Display().c_str(), 1);
            setenv("SDL_RENDER_DRIVER", v.renderer, 1);
            if (std::string(v.renderer) == "opengl") setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            std::fflush(stdout);
            ::_exit(Play(v.renderer, v.window, minutes, seed));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok ? 0 : 1;
}
