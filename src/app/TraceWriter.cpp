#include "app/TraceWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/Clock.h"

std::unique_ptr<TraceWriter> TraceWriter::Open(const std::string& path, const Clock& clock,
                                               RealSeconds realSeconds, std::string* error) {
    // Standard output is not owned, so the destructor leaves it open for the rest of the program.
    if (path == "-") return std::make_unique<TraceWriter>(stdout, false, clock, std::move(realSeconds));
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        if (error) *error = "cannot write the trace to '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<TraceWriter>(file, true, clock, std::move(realSeconds));
}

TraceWriter::TraceWriter(std::FILE* o, bool own, const Clock& c, RealSeconds rt)
    : out(o), owned(own), clock(c), realSeconds(std::move(rt)) {}

TraceWriter::~TraceWriter() {
    if (owned && out != nullptr) std::fclose(out);
}

std::string TraceWriter::Line(const TraceEvent& event) const {
    std::string line;
    line.reserve(96);
    line += "{\"f\":";
    line += std::to_string(clock.FrameCount());
    line += ",\"t\":";
    line += TraceEvent::Number(clock.Time());
    line += ",\"rt\":";
    line += TraceEvent::Number(realSeconds ? realSeconds() : 0.0);
    line += ",\"ev\":";
    line += TraceEvent::Quote(event.Name());
    for (const auto& [key, json] : event.Fields()) {
        line += ',';
        line += TraceEvent::Quote(key);
        line += ':';
        // Field values arrive as finished JSON and go in as they are; quoting them again would
        // turn numbers into strings.
        line += json;
    }
    line += '}';
    return line;
}

void TraceWriter::OnTraceEvent(const TraceEvent& event) {
    if (failed || out == nullptr) return;
    std::string line = Line(event);
    line += '\n';
    // Written straight to the descriptor, each line whole before the call returns: a signal
    // that interrupts a write to a slow reader only delays the rest of the line.
    const int fd = ::fileno(out);
    std::string_view left(line);
    while (!left.empty()) {
        const ssize_t n = ::write(fd, left.data(), left.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        left.remove_prefix(static_cast<std::size_t>(n));
    }
    if (!left.empty()) {
        const int saved = errno;
        failed = true;
        // A line cut short (the file reached `ulimit -f` or the disk filled) is taken back, so
        // the trace ends with its last whole line.
        if (owned && ::ftruncate(fd, written) != 0) {
            // The file keeps the part line; the message below still says the trace ends.
        }
        std::fprintf(stderr, "corvella: the trace could not be written (%s); the run ends here\n",
                     std::strerror(saved));
        return;
    }
    written += static_cast<off_t>(line.size());
}
