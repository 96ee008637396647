#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// A piece of outside input as an error message quotes it: whole when short, else its start
/// and how long it was, so that a 10 MB argument makes a message of one short line.
inline std::string Shortened(std::string_view text, std::size_t keep = 120) {
    if (text.size() <= keep) return std::string(text);
    std::size_t end = keep;
    // Never cut a UTF-8 sequence in two.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "… (" + std::to_string(text.size()) + " bytes)";
}
