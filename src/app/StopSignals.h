#pragma once

/// SIGTERM and SIGINT, caught for the length of a run so that it ends at the next frame with
/// its `end` event and its files closed, headless or in a window. A second signal of the same
/// kind is not caught: it stops a run that no longer reaches its frame loop.
class StopSignals {
public:
    /// Catches both signals until destruction, when the handlers before are put back.
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals();

    /// True once either signal has arrived since construction.
    static bool Caught();

    /// SIGPIPE (a trace reader that went away: `--trace - | head -1`) and SIGXFSZ (a file past
    /// `ulimit -f`) are ignored for the whole process: the write then fails with EPIPE or
    /// EFBIG, and the writer says so and cleans up instead of the process dying mid-write.
    static void IgnoreWriteFaults();
};
