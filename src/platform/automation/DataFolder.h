#pragma once

#include <filesystem>
#include <string>

/// The one folder where the game keeps everything between runs.
namespace DataFolder {
/// The per-user folder (on Linux `~/.local/share/corvella/`), created if missing; empty with
/// `error` set when there is none (no home folder, or it cannot be made).
std::filesystem::path Default(std::string* error);
/// `folder`, created with its parents if missing; empty with `error` set when it is not a
/// folder or cannot be made.
std::filesystem::path Prepare(const std::filesystem::path& folder, std::string* error);
}  // namespace DataFolder
