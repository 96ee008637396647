#include "platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

TraceEvent& TraceEvent::Field(std::string_view key, std::string_view text) {
    fields.emplace_back(std::string(key), Quote(text));
    return *this;
}

TraceEvent& TraceEvent::Field(std::string_view key, bool value) {
    fields.emplace_back(std::string(key), value ? "true" : "false");
    return *this;
}

TraceEvent& TraceEvent::Field(std::string_view key, long long value) {
    fields.emplace_back(std::string(key), std::to_string(value));
    return *this;
}

TraceEvent& TraceEvent::Field(std::string_view key, unsigned long long value) {
    fields.emplace_back(std::string(key), std::to_string(value));
    return *this;
}

TraceEvent& TraceEvent::Field(std::string_view key, double value) {
    fields.emplace_back(std::string(key), Number(value));
    return *this;
}

TraceEvent& TraceEvent::RawField(std::string_view key, std::string json) {
    fields.emplace_back(std::string(key), std::move(json));
    return *this;
}

const std::string* TraceEvent::Find(std::string_view key) const {
    for (const auto& [k, v] : fields) {
        if (k == key) return &v;
    }
    return nullptr;
}

std::string TraceEvent::Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
    return out;
}

std::string TraceEvent::Number(double value) {
    if (!std::isfinite(value)) return "null";  // JSON has no NaN or infinity
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", value);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") return std::string(1, '0');
    return s;
}

namespace Trace {
namespace detail {
std::vector<TraceSink*>* sinks = nullptr;

void Emit(const TraceEvent& event) {
    if (sinks == nullptr) return;
    // A sink may remove itself while handling the event.
    const std::vector<TraceSink*> snapshot = *sinks;
    for (TraceSink* s : snapshot) {
        if (std::find(sinks->begin(), sinks->end(), s) != sinks->end()) s->OnTraceEvent(event);
    }
}
}  // namespace detail

void AddSink(TraceSink* sink) {
    static std::vector<TraceSink*> storage;
    detail::sinks = &storage;
    if (std::find(storage.begin(), storage.end(), sink) == storage.end()) storage.push_back(sink);
}

void RemoveSink(TraceSink* sink) {
    if (detail::sinks == nullptr) return;
    auto& v = *detail::sinks;
    v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}
}  // namespace Trace
