/*
 * Tests whether a trace event is the one expected, by its name and a set of fields given as plain
 * text. Matches finds each expected field in the event and hands its JSON to FieldHolds, which
 * picks the comparison from the JSON's own form. Fields the event carries beyond those expected
 * are ignored.
 */
#include "app/EventMatch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/Trace.h"

namespace {
bool ParseNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

/// The text of a JSON string, or false when `json` is not one.
bool Unquote(std::string_view json, std::string& out) {
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') return false;
    out.clear();
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        const char c = json[i];
        // A backslash with nothing between it and the closing quote escapes nothing, so it is kept
        // as an ordinary character.
        if (c != '\\' || i + 2 >= json.size()) {
            out.push_back(c);
            continue;
        }
        const char esc = json[++i];
        switch (esc) {
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                unsigned code = 0;
                if (i + 4 < json.size()) {
                    std::from_chars(json.data() + i + 1, json.data() + i + 5, code, 16);
                    i += 4;
                }
                out.push_back(static_cast<char>(code));  // the trace escapes only control characters
                break;
            }
            default:
                out.push_back(esc);
        }
    }
    return true;
}
}  // namespace

bool EventMatch::FieldHolds(std::string_view json, std::string_view value) {
    if (json == "true" || json == "false" || json == "null") return json == value;
    std::string text;
    // A JSON string is compared only as text, so the string "5" does not match 5.0, though the
    // number 5 does.
    if (Unquote(json, text)) return text == value;
    double a = 0.0;
    double b = 0.0;
    if (ParseNumber(json, a)) {
        if (!ParseNumber(value, b)) return false;
        // The tolerance scales with the larger magnitude: near 1000 it is about 0.000001. Against
        // zero it shrinks with the other value, so only zero matches zero.
        return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
    }
    return json == value;  // an object or an array: its JSON text
}

bool EventMatch::Matches(const TraceEvent& e) const {
    if (e.Name() != event) return false;
    for (const auto& [key, value] : fields) {
        const std::string* json = e.Find(key);
        if (json == nullptr || !FieldHolds(*json, value)) return false;
    }
    return true;
}

std::string EventMatch::Describe() const {
    std::string s = event;
    for (const auto& [key, value] : fields) s += " " + key + "=" + value;
    return s;
}
