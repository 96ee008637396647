#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TraceEvent;

/// What `until EV key=value …` waits for: an event by name whose fields hold the given
/// values. A value compares as the trace writes its field: with a number as a number (1 and
/// 1.0 match), with `true` and `false` as booleans, with text as the text itself.
struct EventMatch {
    std::string event;
    std::vector<std::pair<std::string, std::string>> fields;

    bool Matches(const TraceEvent& e) const;
    /// `EV key=value …`, as a script would write it.
    std::string Describe() const;

    /// Whether one field's JSON text holds the script's value.
    static bool FieldHolds(std::string_view json, std::string_view value);
};
