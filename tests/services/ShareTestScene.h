#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ServiceTestSupport.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/share/HeadlessShareSheet.h"
#include "platform/share/ScreenshotFile.h"
#include "platform/video/Video.h"

namespace service_test {
inline std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

/// An engine with a data folder, a small headless picture and the headless share sheet; the
/// local clock the screenshot names read stands at `now`, which a test moves.
struct ShareScene {
    static constexpr int kWidth = 54;
    static constexpr int kHeight = 96;

    TempFolder dir;
    std::tm now = LocalTime(2024, 3, 5, 7, 8, 9);
    Engine engine;
    TraceLog shares{"share"};  // after the engine: a sink goes before the engine does
    KeyValueStore store{dir.path};
    HeadlessShareSheet& sheet = engine.AddSystem(std::make_unique<HeadlessShareSheet>());

    ShareScene() {
        engine.SetStore(&store);
        std::string error;
        VideoConfig config;
        config.headless = true;
        config.width = kWidth;
        config.height = kHeight;
        auto video = CreateVideo(config, &error);
        EXPECT_NE(video, nullptr) << error;
        if (video) engine.AddSystem(std::move(video));
        ScreenshotFile::SetLocalTimeSource([this] { return now; });
    }
    ~ShareScene() { ScreenshotFile::SetLocalTimeSource(nullptr); }

    void Frame() { engine.Frame(1.0 / 60); }
    /// The PNG files in the data folder, by name.
    std::vector<std::string> Pictures() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
            if (e.path().extension() == ScreenshotFile::kExtension)
                names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

/// The width, height, bit depth and colour type a PNG file's header gives; zeros when the file
/// is not a PNG.
struct PngHeader {
    unsigned width = 0, height = 0, bitDepth = 0, colourType = 0;

    static PngHeader Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        unsigned char b[26] = {};
        in.read(reinterpret_cast<char*>(b), sizeof b);
        static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        if (!in || !std::equal(kSignature, kSignature + 8, b) || std::string(b + 12, b + 16) != "IHDR")
            return {};
        auto be = [&](int at) {
            return (unsigned(b[at]) << 24) | (unsigned(b[at + 1]) << 16) | (unsigned(b[at + 2]) << 8) |
                   b[at + 3];
        };
        return {be(16), be(20), b[24], b[25]};
    }
};
}  // namespace service_test
