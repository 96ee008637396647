/*
 * Finds the user's pictures folder from the `XDG_PICTURES_DIR` line of `user-dirs.dirs`, looked up
 * under `XDG_CONFIG_HOME` or else `.config` in the home folder. Parsing works on text alone, while
 * `User` reads the environment and the disk. An empty path means that there is no folder to use.
 */
#include "platform/share/PicturesFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace {
constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
constexpr std::string_view kHome = "$HOME";

// Also drops a trailing carriage return, so that with CRLF line ends the closing quote is still
// the last character.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::filesystem::path Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::filesystem::path(value) : std::filesystem::path();
}
}  // namespace

namespace PicturesFolder {
std::filesystem::path FromUserDirs(std::string_view text, const std::filesystem::path& home) {
    std::filesystem::path found;
    std::istringstream lines{std::string(text)};
    for (std::string raw; std::getline(lines, raw);) {
        std::string_view line = Trim(raw);
        if (line.substr(0, kKey.size()) != kKey) continue;
        line.remove_prefix(kKey.size());
        // The value is quoted; the last assignment in the file counts.
        if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
        std::string value(line.substr(1, line.size() - 2));
        // With home "/home/me", "$HOME/Pictures" becomes "/home/me/Pictures". Without a home the
        // line is skipped and an earlier result stands.
        if (value.substr(0, kHome.size()) == kHome) {
            if (home.empty()) continue;
            value = home.string() + value.substr(kHome.size());
        }
        const std::filesystem::path path = std::filesystem::path(value).lexically_normal();
        // A relative or empty value clears what an earlier line gave.
        found = path.is_absolute() ? path : std::filesystem::path();
    }
    // A setting that names the home folder itself counts as no pictures folder.
    if (!found.empty() && !home.empty() && found == home.lexically_normal()) return {};
    // "/home/me/" and "/home/me" are the same folder.
    if (!found.empty() && !home.empty() && found == (home / "").lexically_normal()) return {};
    return found;
}

std::filesystem::path User() {
    const std::filesystem::path home = Env("HOME");
    std::filesystem::path config = Env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home / ".config";
    if (config.empty()) return {};
    std::ifstream in(config / "user-dirs.dirs");
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::path folder = FromUserDirs(text.str(), home);
    std::error_code ec;
    // With the error code, a folder that cannot be examined gives false instead of an exception.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return {};
    return folder;
}
}  // namespace PicturesFolder
