/*
 * Points the standard error descriptor at a temporary file, then restores it and reads the file
 * back, with `held` null whenever nothing is redirected, so that the destructor's Release returns
 * an empty string after an earlier one.
 */
#include "platform/video/HeldErrors.h"

#include <unistd.h>

#include <sstream>

HeldErrors::HeldErrors() {
    std::fflush(stderr);
    held = std::tmpfile();
    if (held == nullptr) return;
    saved = ::dup(STDERR_FILENO);
    if (saved < 0 || ::dup2(::fileno(held), STDERR_FILENO) < 0) {
        if (saved >= 0) ::close(saved);
        saved = -1;
        std::fclose(held);
        held = nullptr;
    }
}

HeldErrors::~HeldErrors() {
    const std::string rest = Release();
    if (!rest.empty()) std::fputs(rest.c_str(), stderr);
}

std::string HeldErrors::Release() {
    if (held == nullptr) return {};
    // Flushed before the descriptor is switched back, so that buffered text still lands in the
    // file.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    saved = -1;
    std::string text;
    std::rewind(held);
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, held)) > 0;) text.append(buffer, n);
    std::fclose(held);
    held = nullptr;
    return text;
}

std::string HeldErrors::OneLine(const std::string& text) {
    std::istringstream in(text);
    std::string joined;
    // Blank lines add no separator: " a\n\nb " becomes "a; b".
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        const auto last = line.find_last_not_of(" \t\r");
        if (!joined.empty()) joined += "; ";
        joined += line.substr(first, last - first + 1);
    }
    return joined;
}
