#pragma once

#include <chrono>

/// When a window's frames begin where presenting does not wait for the display: on fixed
/// deadlines one interval apart, each following the last deadline rather than the last wake,
/// so waking late (the system's sleep, a slow frame) does not push every later frame back and
/// the rate holds. A frame more than an interval behind starts the beat afresh instead of
/// running frames back to back to catch up.
class FrameDeadlines {
public:
    using Time = std::chrono::steady_clock::time_point;
    using Span = std::chrono::steady_clock::duration;

    /// The next frame may begin at once (the first frame, after vsync paced the last).
    void Restart(Time now) { next = now; }
    /// When the frame asked for at `now` begins, `interval` after the last deadline.
    Time Next(Time now, Span interval) {
        next += interval;
        if (now - next > interval) next = now;
        return next;
    }

private:
    Time next{};
};
