/*
 * Names, places and saves the screenshots that are shared. Saving finds the data folder through
 * the current engine's store, builds a name from the local time, moves on to a numbered name if
 * that one is taken, and lets the video system write the file. The clock can be replaced through
 * one function shared by the whole program, which makes the names predictable.
 */
#include "platform/share/ScreenshotFile.h"

#include <cstdio>
#include <utility>

#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/video/Video.h"

namespace {
// Being a local static, the source is created at first use, so it can be set during the start-up
// of other files.
std::function<std::tm()>& TimeSource() {
    static std::function<std::tm()> source;
    return source;
}
}  // namespace

namespace ScreenshotFile {
std::string NameFor(const std::tm& local) {
    char name[64];
    // `tm_year` counts from 1900 and `tm_mon` from 0, so 124 and 0 with day 5 at 09:07:03 give
    // "2024-01-05-090703.png".
    std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d%02d%02d%s", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, kExtension);
    return name;
}

std::tm LocalNow() {
    if (TimeSource()) return TimeSource()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void SetLocalTimeSource(std::function<std::tm()> source) {
    TimeSource() = std::move(source);
}

std::filesystem::path DataFolder() {
    if (!Engine::HasCurrent()) return {};
    const KeyValueStore* store = Engine::Current().Store();
    if (store == nullptr || store->FilePath().empty()) return {};
    return store->FilePath().parent_path();
}

std::string FileUrl(std::string_view absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char ch : absolutePath) {
        // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and `c
        // >> 4` would index outside `kHex`. As unsigned it gives "%C3", and a space gives "%20".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

std::filesystem::path FreeName(const std::filesystem::path& folder, const std::string& name) {
    namespace fs = std::filesystem;
    auto taken = [](const fs::path& p) {
        std::error_code ec;
        // symlink_status looks at the link itself, so a dangling link counts as taken. So does a
        // path that cannot be examined, for instance for lack of permission.
        return fs::symlink_status(p, ec).type() != fs::file_type::not_found ||
               (ec && ec != std::errc::no_such_file_or_directory);
    };
    fs::path file = folder / name;
    const fs::path stem = fs::path(name).stem();
    const fs::path extension = fs::path(name).extension();
    // A bound keeps a folder full of one second's pictures from being searched for ever; the
    // last name is then replaced as before.
    for (int n = 2; taken(file) && n <= 1000; ++n) {
        // Built from the original stem each time, so the numbers do not pile up: "a.png",
        // "a-2.png", "a-3.png".
        file = folder / (stem.string() + "-" + std::to_string(n) + extension.string());
    }
    return file;
}

std::string Save(std::string* error) {
    const std::filesystem::path folder = DataFolder();
    if (folder.empty()) {
        if (error) *error = "the game keeps no data folder in this run (start it with --data-dir DIR)";
        return {};
    }
    // A folder that is not empty proves there is a current engine, so this must stay after the
    // folder check.
    VideoSystem* video = Engine::Current().FindSystem<VideoSystem>();
    if (video == nullptr) {
        if (error) *error = "there is no picture to capture (the run has no video)";
        return {};
    }
    const std::filesystem::path file = FreeName(folder, NameFor(LocalNow()));
    if (!video->SaveScreenshot(file, error)) return {};
    return file.string();
}
}  // namespace ScreenshotFile
