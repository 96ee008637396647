#pragma once

#include <filesystem>
#include <string>

/// The game in a real window on a real X server, flooded with real pointer events: Xvfb on a
/// free display, the game at its menu, and flood clients, each its own X connection calling
/// XTestFakeMotionEvent as fast as the server takes it (the first also holds the left button
/// down, a drag across the window's bottom edge below every button; the others sweep the
/// whole screen, in and out of the window). Once the clients have sent a number of motions the
/// back key goes in by XTest too and the time until the quit screen shows is taken; a number
/// of motions later SIGTERM goes to the game and the time until it has ended is taken, while
/// the clients still send. The test (tests/whole) and the benchmark (bench/xflood) run the
/// same flood.
namespace pointerflood {

struct Result {
    /// Why the flood could not be run (no Xvfb, no XTest), or empty.
    std::string skipped;
    int status = -1;
    /// Motion requests the clients sent, and over how many seconds of flood.
    long motions = 0;
    double floodSeconds = 0.0;
    bool quitScreenShown = false;
    /// From the back key sent to the quit screen's `screen` line read, in milliseconds.
    double backKeyMs = -1.0;
    /// Of that, how long the X server took to take the key in (to answer the request sent
    /// after it): the flood's clients are served before it; the game sees nothing until then.
    double backKeyServerMs = -1.0;
    /// The SIGTERM went out while the clients were still sending.
    bool signalledDuringFlood = false;
    /// From the SIGTERM to the game's end, in milliseconds.
    double sigtermMs = -1.0;
    bool endedBySignal = false;
    /// The `end` event's figure: the longest frame after the first, in milliseconds.
    double longestFrameMs = -1.0;
    std::string trace;
    std::string errors;
};

struct Flood {
    int clients = 1;
    /// How long the clients send, from the first motion on, whatever the game does; 0: until
    /// the game has ended.
    double seconds = 0.0;
    /// Motions of all clients before the back key, and from the quit screen to SIGTERM.
    long backAfterMotions = 100000;
    long sigtermAfterMotions = 100000;
};

/// Runs the flood against the game's program `game`, with files in `scratch`.
Result Run(const std::string& game, const std::filesystem::path& scratch, const Flood& flood);

}  // namespace pointerflood
