#include "platform/automation/DataFolder.h"

#include <SDL.h>

#include <system_error>

namespace {
constexpr const char* kAppName = "corvella";
}

namespace DataFolder {
std::filesystem::path Default(std::string* error) {
    char* raw = SDL_GetPrefPath("", kAppName);
    if (raw == nullptr) {
        if (error)
            *error = std::string("no per-user data folder (") + SDL_GetError() + "); pass --data-dir DIR";
        return {};
    }
    std::filesystem::path folder(raw);
    SDL_free(raw);
    return Prepare(folder, error);
}

std::filesystem::path Prepare(const std::filesystem::path& folder, std::string* error) {
    std::error_code ec;
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
        if (error) *error = "data folder '" + folder.string() + "' is a file; pass --data-dir with a folder";
        return {};
    }
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot create data folder '" + folder.string() + "': " + ec.message();
        return {};
    }
    return folder;
}
}  // namespace DataFolder
