// The game in a real window on Xvfb under a real X pointer flood: XTest motions at full speed
// from one client and from four, each its own connection, for a fixed time; into the flood
// the back key (by XTest), and once the quit screen shows, SIGTERM (tests/whole/PointerFlood).
// The figures: the `end` event's longest frame after the first, measured inside the program
// from one frame to the next; from the SIGTERM to the game's end; from the back key to the
// quit screen, and of that the X server's part (until it answers a request sent after the key).
// Per run one line, then one line per number of clients over its runs; `load=`
// is the one-minute load average before the flood.
//   bench_xflood [--runs N] [--seconds S] [--clients LIST] [--corvella PATH]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "whole/PointerFlood.h"

namespace {
double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1.0;
    in >> load;
    return load;
}
}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    int runs = 3;
    double seconds = 4.0;
    std::vector<int> clientCounts = {1, 4};
    std::string corvella =
        (fs::canonical("/proc/self/exe").parent_path().parent_path() / "corvella").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (a == "--clients" && i + 1 < argc) {
            clientCounts.clear();
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');)
                clientCounts.push_back(std::atoi(item.c_str()));
        } else if (a == "--corvella" && i + 1 < argc) {
            corvella = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bench_xflood [--runs N] [--seconds S] [--clients LIST] [--corvella PATH]\n");
            return 2;
        }
    }
    bool allHonoured = true;
    for (const int clients : clientCounts) {
        std::vector<double> longest, sigterm;
        int honoured = 0;
        double loadMax = 0.0;
        for (int run = 0; run < runs; ++run) {
            const fs::path scratch =
                fs::temp_directory_path() / ("corvella-xflood-" + std::to_string(::getpid()));
            fs::remove_all(scratch);
            fs::create_directories(scratch);
            const double load = LoadAverage();
            loadMax = std::max(loadMax, load);
            pointerflood::Flood flood;
            flood.clients = clients;
            flood.seconds = seconds;
            // The back key a quarter into the flood at the rate of one client on this machine,
            // SIGTERM as much later; the flood goes on to its end whatever the game does.
            flood.backAfterMotions = 200000;
            flood.sigtermAfterMotions = 200000;
            const pointerflood::Result r = pointerflood::Run(corvella, scratch, flood);
            fs::remove_all(scratch);
            if (!r.skipped.empty()) {
                std::fprintf(stderr, "bench_xflood: %s\n", r.skipped.c_str());
                return 1;
            }
            const bool back = r.quitScreenShown && r.backKeyMs >= 0.0 && r.backKeyMs <= 100.0;
            const bool ok = back && r.signalledDuringFlood && r.endedBySignal && r.status == 0;
            honoured += ok ? 1 : 0;
            allHonoured = allHonoured && ok;
            longest.push_back(r.longestFrameMs);
            sigterm.push_back(r.sigtermMs);
            std::printf(
                "display=xvfb clients=%d run=%d load=%.2f flood_s=%.2f motions_per_s=%.0f back_key_ms=%.1f "
                "back_key_server_ms=%.1f sigterm_ms=%.1f longest_frame_ms=%.1f signalled_during_flood=%s "
                "status=%d\n",
                clients, run + 1, load, r.floodSeconds, r.floodSeconds > 0 ? r.motions / r.floodSeconds : 0.0,
                r.backKeyMs, r.backKeyServerMs, r.sigtermMs, r.longestFrameMs,
                r.signalledDuringFlood ? "yes" : "no", r.status);
            std::fflush(stdout);
            if (!ok) {
                const std::size_t tail = r.trace.size() > 600 ? r.trace.size() - 600 : 0;
                std::fprintf(stderr, "bench_xflood: run %d not honoured; the trace ends:\n%s\nstderr:\n%s\n",
                             run + 1, r.trace.substr(tail).c_str(), r.errors.c_str());
            }
        }
        std::printf(
            "display=xvfb clients=%d runs=%d load_max=%.2f longest_frame_ms_median=%.1f "
            "longest_frame_ms_max=%.1f "
            "sigterm_ms=%.1f back_key_honoured=%d/%d\n",
            clients, runs, loadMax, bench::Median(longest), bench::Percentile(longest, 100.0),
            bench::Percentile(sigterm, 100.0), honoured, runs);
    }
    return allHonoured ? 0 : 1;
}
