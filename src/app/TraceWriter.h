#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/Trace.h"

class Clock;

/// Writes every traced event as one JSON object on one line, `f` (frame), `t` (game seconds),
/// `rt` (real seconds) and `ev` first, then the event's fields. Each line is flushed as it is
/// written, so a run that crashes leaves every line before the crash.
class TraceWriter final : public TraceSink {
public:
    /// Real seconds since the start of the run; the only reading of the wall clock in a trace.
    using RealSeconds = std::function<double()>;

    /// Opens `path` for writing ("-": standard output); null with `error` set when it cannot.
    static std::unique_ptr<TraceWriter> Open(const std::string& path, const Clock& clock,
                                             RealSeconds realSeconds, std::string* error);

    /// Writes to `out`; closes it at the end when `owned`.
    TraceWriter(std::FILE* out, bool owned, const Clock& clock, RealSeconds realSeconds);
    ~TraceWriter() override;

    void OnTraceEvent(const TraceEvent& event) override;

    /// The line an event makes, without its line feed.
    std::string Line(const TraceEvent& event) const;
    /// True once a write has failed (the disk is full, the file reached `ulimit -f`, the reader
    /// went away); later events are dropped, the failure was said once on stderr and the run
    /// ends at its next frame with `end` reason `error` (which the lost trace cannot hold).
    bool Failed() const { return failed; }

private:
    std::FILE* out;
    bool owned;
    const Clock& clock;
    RealSeconds realSeconds;
    bool failed = false;
    /// The bytes of whole lines written to a file of our own.
    off_t written = 0;
};
