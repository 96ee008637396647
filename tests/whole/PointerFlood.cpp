/*
 * Runs the flood from start to finish and boils what the game wrote down to a `Result`. `Run`
 * looks for its tools, starts the X server and takes the display from its output, then writes the
 * xdotool scripts, starts the game and lets the streams go once the menu shows. What prevents the
 * flood comes back in `skipped`; after that the game's exit status, its trace and the trace's end
 * line fill the fields, which otherwise keep their failing defaults.
 */
#include "PointerFlood.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <vector>

#include "../app/ChildProcess.h"

namespace pointerflood {
namespace {
namespace fs = std::filesystem;

constexpr int kStreams = 4;
constexpr int kPressEvery = 50;
constexpr int kWindowWidth = 540;
constexpr int kBottomEdge = 950;  // window pixels; the menu has no button this low
constexpr int kBackAfterMoves = 5000;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    // `<=` gives an empty PATH one pass; after the last folder `start` is one past the size, which
    // ends the loop.
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

/// An xdotool script: moves along the bottom edge, a press and a release now and then, and
/// for the first stream the back key early on.
long WriteStream(const fs::path& file, int stream, int moves) {
    std::ofstream out(file);
    long events = 0;
    for (int i = 0; i < moves; ++i) {
        // x stays within 10 to 529, and the streams start 131 pixels apart: at 10, 141, 272 and
        // 403.
        const int x = 10 + (i * 7 + stream * 131) % (kWindowWidth - 20);
        out << "mousemove " << x << ' ' << kBottomEdge + i % 10 << '\n';
        ++events;
        if (i % kPressEvery == 0) out << "mousedown 1\n";
        if (i % kPressEvery == kPressEvery / 2) out << "mouseup 1\n";
        // Move 5000 is also a multiple of 50, so Escape directly follows a press. A stream of
        // 5,000 moves or fewer has no Escape in it.
        if (stream == 0 && i == kBackAfterMoves) out << "key Escape\n";
    }
    // Needed when the moves end between a press and its release: of 60 moves, the press at 50
    // would wait for a release at 75.
    out << "mouseup 1\n";
    return events;
}

double NumberAfter(const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\"" + key + "\":");
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + key.size() + 3));
}
}  // namespace

Result Run(const std::string& game, const fs::path& scratch, int movesPerStream) {
    Result r;
    for (const char* tool : {"Xvfb", "xdotool"}) {
        if (!OnPath(tool))
            r.skipped = std::string(tool) + " is not installed (scripts/install-deps --test installs it)";
    }
    if (!r.skipped.empty()) return r;

    // -displayfd: the server picks a free display and says which on the given descriptor.
    ChildProcess server("Xvfb", {"-displayfd", "1", "-screen", "0", "600x1000x24", "-nolisten", "tcp"}, {});
    if (!server.ReadUntil("")) {
        r.skipped = "Xvfb did not start: " + server.Errors();
        return r;
    }
    const std::string display = ":" + server.Output().substr(0, server.Output().find('\n'));
    const ChildProcess::Options env{.env = {{"DISPLAY", display}, {"SDL_AUDIODRIVER", std::string("dummy")}}};

    std::vector<fs::path> scripts;
    for (int s = 0; s < kStreams; ++s) {
        scripts.push_back(scratch / ("stream" + std::to_string(s) + ".xdo"));
        r.events += WriteStream(scripts.back(), s, movesPerStream);
    }
    ChildProcess play(game, {"--seed", "1", "--trace", "-", "--data-dir", (scratch / "data").string()}, env);
    if (play.ReadUntil("\"ev\":\"screen\",\"name\":\"MenuScreen\"")) {
        std::vector<std::unique_ptr<ChildProcess>> streams;
        for (const fs::path& script : scripts)
            streams.push_back(
                std::make_unique<ChildProcess>("xdotool", std::vector<std::string>{script.string()}, env));
        r.quitScreenShown = play.ReadUntil("\"ev\":\"screen\",\"name\":\"QuitScreen\"");
        // Looked at before the signal goes out: afterwards the streams' state would no longer tell
        // whether the SIGTERM fell into the flood.
        for (auto& s : streams) r.signalledDuringFlood = r.signalledDuringFlood || s->Running();
        play.Signal(SIGTERM);
        r.status = play.Wait();
    } else {
        r.status = play.Wait();
    }
    r.trace = play.Output();
    r.errors = play.Errors();
    const std::size_t end = r.trace.find("\"ev\":\"end\"");
    if (end != std::string::npos) {
        const std::string line = r.trace.substr(end, r.trace.find('\n', end) - end);
        r.endedBySignal = line.find("\"reason\":\"signal\"") != std::string::npos;
        r.longestFrameMs = NumberAfter(line, "longestFrameMs");
    }
    server.Signal(SIGTERM);
    server.Wait();
    return r;
}

}  // namespace pointerflood
