#pragma once

#include <string_view>

/// Whether `text` is exactly one JSON value in well-formed UTF-8 (RFC 8259), as a line of
/// the trace must be for any outside tool to read it.
namespace jsoncheck {
bool IsUtf8(std::string_view text);
bool IsJson(std::string_view text);
}  // namespace jsoncheck
