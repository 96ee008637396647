/*
 * Turns each traced event into a line of JSON and writes it straight to a file or standard output.
 * The clock and the real-time callback are read as the line is built, so an event is stamped with
 * the moment it is traced. The first failed write silences the writer for good.
 */
#include "app/TraceWriter.h"

#include <cerrno>
#include <cstring>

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
    // The flush counts as part of the write, since buffered output may fail only there.
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size() || std::fflush(out) != 0) {
        failed = true;
        std::fprintf(stderr,
                     "corvella: the trace could not be written (%s); the rest of this run is not traced\n",
                     std::strerror(errno));
    }
}
