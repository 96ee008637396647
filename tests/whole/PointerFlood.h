#pragma once

#include <filesystem>
#include <string>

/// The game in a real window on a real X server, flooded with real pointer events: Xvfb on a
/// free display, the game at its menu, and four xdotool streams that drag and press along the
/// window's bottom edge, below every button. 5,000 moves into the first stream it presses
/// Escape; once the quit screen shows, SIGTERM goes to the game while the streams still run
/// (they are long, and are stopped when the game has ended). The test (tests/whole) and the benchmark
/// (bench/xflood) run the same flood.
namespace pointerflood {

struct Result {
    /// Why the flood could not be run (no Xvfb or xdotool), or empty.
    std::string skipped;
    int status = -1;
    /// Pointer events the streams were given (they are stopped once the game has ended).
    long events = 0;
    bool quitScreenShown = false;
    /// The SIGTERM went out while a stream was still sending.
    bool signalledDuringFlood = false;
    bool endedBySignal = false;
    /// The `end` event's figure: the longest frame after the first, in milliseconds.
    double longestFrameMs = -1.0;
    std::string trace;
    std::string errors;
};

/// Runs the flood against the game's program `game`, with files in `scratch`; each stream
/// sends `movesPerStream` moves (and a press and a release every 50 of them).
Result Run(const std::string& game, const std::filesystem::path& scratch, int movesPerStream);

}  // namespace pointerflood
