/*
 * Turns trace events into JSON text and passes them to the attached sinks. A Field call stores the
 * key beside the finished JSON text of its value, in call order, so a sink can write the text out
 * as it is. Write builds an event only while a sink is attached, then Emit hands it round. The
 * sink list is shared through one pointer and does not own its sinks, so a sink has to be removed
 * before it is destroyed.
 */
#include "platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <typeinfo>

#include "platform/TypeName.h"

// The value is held with its quotes and escapes, so Find on a text field gives "box" including the
// quotation marks.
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

// The text is stored unchecked and must already be valid JSON; plain text belongs in Field, which
// quotes it.
TraceEvent& TraceEvent::RawField(std::string_view key, std::string json) {
    fields.emplace_back(std::string(key), std::move(json));
    return *this;
}

// Scans in the order added, so the first of two equal keys wins. The pointer goes stale once
// another field is added, since the vector may move its elements.
const std::string* TraceEvent::Find(std::string_view key) const {
    for (const auto& [k, v] : fields) {
        if (k == key) return &v;
    }
    return nullptr;
}

namespace {
/// The length of the well-formed UTF-8 sequence at the front of `text` (1 to 4), or 0 when
/// its first byte starts none: a stray continuation byte, an overlong form, a surrogate, a
/// code point past U+10FFFF or a sequence cut short.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, which rules out the bad forms
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would
        // be a surrogate. ED A0 80, for example, would encode U+D800 and gives 0.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}
}  // namespace

std::string TraceEvent::Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            // Text from outside (a script line) may hold any bytes; a trace line stays UTF-8.
            const std::size_t length = Utf8SequenceLength(text.substr(i));
            if (length == 0) {
                // Only one byte is replaced and the scan resumes at the next, so a cut-short E2 82
                // yields two replacement characters.
                out += "\\ufffd";
            } else {
                out.append(text.substr(i, length));
                // The loop's own increment steps over the last byte of the sequence.
                i += length - 1;
            }
            continue;
        }
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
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
    // The bound keeps the cast within the range of long long; negative zero also passes here and
    // becomes "0".
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    char buf[64];
    // Trailing zeros go first, then a bare point: 0.25 prints as "0.250000" and ends as "0.25". A
    // tiny negative such as -0.0000001 shrinks to "-0", which is written as "0".
    std::snprintf(buf, sizeof buf, "%.6f", value);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") return std::string(1, '0');
    return s;
}

namespace Trace {
namespace detail {
// Null until the first AddSink, then it stays on that function's static list, so Active has to
// test for an empty list too.
std::vector<TraceSink*>* sinks = nullptr;

void Emit(const TraceEvent& event) {
    if (sinks == nullptr) return;
    // A sink may remove itself while handling the event.
    const std::vector<TraceSink*> snapshot = *sinks;
    for (TraceSink* s : snapshot) {
        // Checking the live list again skips a sink that an earlier one has just removed and
        // perhaps destroyed. A sink added during the event is not in the snapshot and first hears
        // the next one.
        if (std::find(sinks->begin(), sinks->end(), s) != sinks->end()) s->OnTraceEvent(event);
    }
}
}  // namespace detail

void AddSink(TraceSink* sink) {
    static std::vector<TraceSink*> storage;
    detail::sinks = &storage;
    // Adding a sink twice has no further effect, so it receives each event once.
    if (std::find(storage.begin(), storage.end(), sink) == storage.end()) storage.push_back(sink);
}

void DropSinks() {
    if (detail::sinks == nullptr) return;
#ifndef NDEBUG
    for (TraceSink* s : *detail::sinks) {
        std::fprintf(stderr,
                     "corvella: a trace sink of type %s is still attached when the last engine "
                     "shuts down; remove it (Trace::RemoveSink) before the engine goes\n",
                     TypeName(typeid(*s)).c_str());
    }
#endif
    // The pointer is kept and only the list emptied; a later AddSink fills the same storage again.
    detail::sinks->clear();
}

void RemoveSink(TraceSink* sink) {
    if (detail::sinks == nullptr) return;
    auto& v = *detail::sinks;
    v.erase(std::remove(v.begin(), v.end(), sink), v.end());
}
}  // namespace Trace
