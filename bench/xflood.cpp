// The game in a real window on Xvfb under a real X pointer flood: four xdotool streams of
// up to 150,000 moves each (with presses and releases) along the bottom edge of the menu, the
// back key early in it and SIGTERM once the quit screen shows, while the streams still run
// (tests/whole/PointerFlood).
// The figure is the game's own: the `end` event's longest frame after the first, measured
// inside the program from one frame to the next. Prints per run and, over the runs, the
// median and the largest longest frame, and how many runs honoured the back key and the
// SIGTERM during the flood.
//   bench_xflood [--runs N] [--moves M] [--corvella PATH]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "whole/PointerFlood.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    int runs = 5;
    int moves = 150000;
    std::string corvella =
        (fs::canonical("/proc/self/exe").parent_path().parent_path() / "corvella").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (a == "--moves" && i + 1 < argc) {
            moves = std::atoi(argv[++i]);
        } else if (a == "--corvella" && i + 1 < argc) {
            corvella = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_xflood [--runs N] [--moves M] [--corvella PATH]\n");
            return 2;
        }
    }
    std::vector<double> longest;
    int honoured = 0;
    for (int run = 0; run < runs; ++run) {
        const fs::path scratch =
            fs::temp_directory_path() / ("corvella-xflood-" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        const pointerflood::Result r = pointerflood::Run(corvella, scratch, moves);
        fs::remove_all(scratch);
        if (!r.skipped.empty()) {
            std::fprintf(stderr, "bench_xflood: %s\n", r.skipped.c_str());
            return 1;
        }
        const bool ok = r.quitScreenShown && r.signalledDuringFlood && r.endedBySignal && r.status == 0;
        honoured += ok ? 1 : 0;
        longest.push_back(r.longestFrameMs);
        std::printf("run=%d scripted_events=%ld longest_frame_ms=%.1f back_and_sigterm_honoured=%s\n",
                    run + 1, r.events, r.longestFrameMs, ok ? "yes" : "no");
    }
    std::printf(
        "runs=%d moves_per_stream=%d longest_frame_ms_median=%.1f longest_frame_ms_max=%.1f honoured=%d/%d\n",
        runs, moves, bench::Median(longest), bench::Percentile(longest, 100.0), honoured, runs);
    return 0;
}
