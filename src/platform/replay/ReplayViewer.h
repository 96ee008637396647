#pragma once

/// The keys of a person watching a replay in a window, read straight from the window's event
/// queue (the replay's own input stands in for the game's): Space pauses and resumes, Right
/// doubles the speed, Left halves it, Escape or closing the window leaves.
struct ReplayViewerKeys {
    int pauseToggles = 0;
    int faster = 0;
    int slower = 0;
    bool leave = false;
};

namespace ReplayViewer {
/// Takes every event waiting in the window's queue.
ReplayViewerKeys Poll();
}  // namespace ReplayViewer
