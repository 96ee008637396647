#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// One trace event under construction: its name and its fields, each held as the JSON text
/// the trace writes for it.
class TraceEvent {
public:
    explicit TraceEvent(std::string_view ev) : name(ev) {}

    TraceEvent& Field(std::string_view key, std::string_view text);
    TraceEvent& Field(std::string_view key, const char* text) { return Field(key, std::string_view(text)); }
    TraceEvent& Field(std::string_view key, const std::string& text) {
        return Field(key, std::string_view(text));
    }
    TraceEvent& Field(std::string_view key, bool value);
    TraceEvent& Field(std::string_view key, int value) { return Field(key, static_cast<long long>(value)); }
    TraceEvent& Field(std::string_view key, long long value);
    TraceEvent& Field(std::string_view key, unsigned long long value);
    TraceEvent& Field(std::string_view key, double value);
    TraceEvent& Field(std::string_view key, float value) { return Field(key, static_cast<double>(value)); }
    /// A field whose value is already JSON (an object or an array).
    TraceEvent& RawField(std::string_view key, std::string json);

    const std::string& Name() const { return name; }
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields; }
    /// The JSON text of a field, or null.
    const std::string* Find(std::string_view key) const;

    /// JSON text of a string, quoted and escaped.
    static std::string Quote(std::string_view text);
    /// JSON text of a number: integers without a point, others with up to 6 decimals.
    static std::string Number(double value);

private:
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;
};

/// Receives every traced event: the trace file writer, the script runner's `until`.
class TraceSink {
public:
    TraceSink() = default;
    TraceSink(const TraceSink&) = delete;
    TraceSink& operator=(const TraceSink&) = delete;
    virtual ~TraceSink() = default;
    virtual void OnTraceEvent(const TraceEvent& event) = 0;
};

/// The trace: code that owns a moment writes its event here. Costs one test of a pointer when
/// nobody listens:  `Trace::Write("store", [&](TraceEvent& e) { e.Field("key", key); });`
namespace Trace {
namespace detail {
extern std::vector<TraceSink*>* sinks;
void Emit(const TraceEvent& event);
}  // namespace detail

inline bool Active() {
    return detail::sinks != nullptr && !detail::sinks->empty();
}

template <class Fill>
inline void Write(std::string_view ev, Fill&& fill) {
    if (!Active()) return;
    TraceEvent e(ev);
    fill(e);
    detail::Emit(e);
}
inline void Write(std::string_view ev) {
    if (!Active()) return;
    detail::Emit(TraceEvent(ev));
}

void AddSink(TraceSink* sink);
void RemoveSink(TraceSink* sink);
/// Detaches every sink; done when the last engine shuts down. A debug build names each sink
/// still attached then: its owner should have removed it before the engine went.
void DropSinks();
}  // namespace Trace
