/*
 * Finds, creates and removes the folder a run keeps its data in. Default picks the per-user
 * location and hands it to Prepare, which creates it, while MakeTemporary makes a fresh folder
 * that Remove later deletes. The functions that return a path signal failure with an empty one,
 * and give the reason only if the caller passed a non-null `error`.
 */
#include "platform/automation/DataFolder.h"

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace {
constexpr const char* kAppName = "corvella";

#ifdef __linux__
/// The XDG base folder for user data: an absolute XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path UserDataHome(std::string* error) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // With XDG_DATA_HOME=data (relative) and HOME=/home/x this test fails, and the result is
    // /home/x/.local/share.
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local" / "share";
    // A relative HOME would put the folder under whatever folder the game was started in.
    if (error)
        *error = home != nullptr && home[0] != '\0'
                     ? "no per-user data folder (HOME is not an absolute path); pass --data-dir DIR"
                     : "no per-user data folder (neither XDG_DATA_HOME nor HOME is set); pass --data-dir DIR";
    return {};
}
#endif
}  // namespace

namespace DataFolder {
std::filesystem::path Default(std::string* error) {
#ifdef __linux__
    const std::filesystem::path base = UserDataHome(error);
    if (base.empty()) return {};
    return Prepare(base / kAppName, error);
#else
    char* raw = SDL_GetPrefPath("", kAppName);
    if (raw == nullptr) {
        if (error)
            *error = std::string("no per-user data folder (") + SDL_GetError() + "); pass --data-dir DIR";
        return {};
    }
    std::filesystem::path folder(raw);
    // The path above holds its own copy of the text, so SDL's buffer can be freed before Prepare
    // runs.
    SDL_free(raw);
    return Prepare(folder, error);
#endif
}

std::filesystem::path Prepare(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        if (error) *error = "data folder '" + folder.string() + "' is a file; pass --data-dir with a folder";
        return {};
    }
    // An existing folder is no error here, and the call then returns false, so success is read
    // from `ec` and not from the return value.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot create data folder '" + folder.string() + "': " + ec.message();
        return {};
    }
    return folder;
}

std::filesystem::path MakeTemporary(std::string* error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    // mkdtemp writes the name it chose over the six X's, so the pattern must be a writable string;
    // afterwards it holds the real path.
    std::string pattern = (base / (std::string(kAppName) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        if (error)
            *error = "cannot make a temporary data folder in '" + base.string() +
                     "': " + std::strerror(errno) + "; pass --data-dir DIR";
        return {};
    }
    return pattern;
}

void Remove(const std::filesystem::path& folder) {
    std::error_code ec;
    // The overload taking an error code reports failure there instead of throwing, and the code is
    // dropped.
    std::filesystem::remove_all(folder, ec);
}

bool CanSearch(const std::filesystem::path& folder, std::string* error) {
    // On a folder, X_OK is the right to reach entries by name and R_OK the right to list them.
    if (::access(folder.c_str(), R_OK | X_OK) == 0) return true;
    if (error) *error = std::strerror(errno);
    return false;
}
}  // namespace DataFolder
