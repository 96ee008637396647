#pragma once

#include <filesystem>
#include <string_view>

/// The user's pictures folder as the desktop names it (the XDG user directory
/// XDG_PICTURES_DIR, from `user-dirs.dirs` in the user's configuration folder).
namespace PicturesFolder {
/// The folder that `XDG_PICTURES_DIR` names in the text of a `user-dirs.dirs` file, with
/// `$HOME` replaced by `home`; empty when the file names none, names the home folder itself
/// (the desktop's way of saying there is none) or names a relative path.
std::filesystem::path FromUserDirs(std::string_view userDirsText, const std::filesystem::path& home);
/// The user's pictures folder when it is configured and exists; empty otherwise. Reads
/// $XDG_CONFIG_HOME (else $HOME/.config) and $HOME.
std::filesystem::path User();
}  // namespace PicturesFolder
