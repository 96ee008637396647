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
/// A fresh, empty folder of its own under the system's temporary folder (`$TMPDIR`, else
/// /tmp), for a run that must leave the player's folder alone; the caller removes it with
/// `Remove`. Empty with `error` set when none can be made.
std::filesystem::path MakeTemporary(std::string* error);
/// Removes `folder` and everything in it; what cannot be removed is left without a word.
void Remove(const std::filesystem::path& folder);
/// Whether the files in `folder` can be looked up and read; `error` says why not.
bool CanSearch(const std::filesystem::path& folder, std::string* error);
}  // namespace DataFolder
