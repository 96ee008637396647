#pragma once

#include <filesystem>
#include <string>

/// The one folder where the game keeps everything between runs.
namespace DataFolder {
/// The per-user folder, created if missing: on Linux `$XDG_DATA_HOME/corvella/`, where an
/// unset, empty or relative XDG_DATA_HOME means `$HOME/.local/share` as the XDG rules say.
/// Empty with `error` set when there is none (no home folder, or it cannot be made).
std::filesystem::path Default(std::string* error);
/// `folder`, created with its parents if missing; empty with `error` set when it is not a
/// folder or cannot be made.
std::filesystem::path Prepare(const std::filesystem::path& folder, std::string* error);
/// Whether the files in `folder` can be looked up and read; `error` says why not.
bool CanSearch(const std::filesystem::path& folder, std::string* error);
}  // namespace DataFolder
