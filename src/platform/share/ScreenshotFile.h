#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

/// Screenshots for sharing: the picture drawn in this frame, saved as a PNG named after the
/// local date and time ("yyyy-MM-dd-HHmmss.png") directly in the data folder.
namespace ScreenshotFile {
inline constexpr const char* kExtension = ".png";

/// "yyyy-MM-dd-HHmmss.png" for a local date and time.
std::string NameFor(const std::tm& local);
/// `folder` / `name` when nothing (not even a dangling link) has that name, else the first
/// free of `STEM-2.EXT`, `STEM-3.EXT`, …: two shares in one second keep both pictures.
std::filesystem::path FreeName(const std::filesystem::path& folder, const std::string& name);
/// The local date and time now, or what the source set by `SetLocalTimeSource` says.
std::tm LocalNow();
/// Replaces the clock `LocalNow` reads (tests); an empty function goes back to the real one.
void SetLocalTimeSource(std::function<std::tm()> source);

/// The data folder of the current engine: the folder of its key-value store. Empty when the
/// engine keeps no files.
std::filesystem::path DataFolder();

/// A `file://` link to an absolute path, every byte outside the unreserved characters and '/'
/// percent-encoded, so that no character of a folder's name can change what the link opens.
std::string FileUrl(std::string_view absolutePath);

/// Captures the picture of the current scene as drawn now (RGB, the picture's size in pixels)
/// and writes it as a PNG in the data folder through a temporary file and a rename, replacing
/// a file of the same name. Returns the file's path; empty with `error` set when there is no
/// picture or no data folder, or the file cannot be written (nothing is left under the name).
std::string Save(std::string* error);
}  // namespace ScreenshotFile
