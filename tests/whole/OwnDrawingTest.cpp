#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../platform/video/ChildRun.h"
#include "GameRig.h"
#include "platform/render/Painter.h"

namespace {
constexpr int kWidth = 216;
constexpr int kHeight = 384;
constexpr int kFrames = 1500;
constexpr int kDrawEvery = 3;

/// FNV-1a over every byte of a frame, the unused fourth byte of each pixel included.
std::uint64_t Hash(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint32_t p : pixels) {
        for (int b = 0; b < 4; ++b) h = (h ^ ((p >> (8 * b)) & 0xFFu)) * 1099511628211ull;
    }
    return h;
}

/// The hashes of every third frame of a seeded autopilot game drawn by the chosen back end
/// into a small headless picture, followed by the level reached; played in a fresh process.
std::vector<std::uint64_t> Frames(const char* drawing) {
    const auto hashes = testing_support::InChild<std::uint64_t>([drawing] {
        setenv("CORVELLA_DRAWING", drawing, 1);
        bench::GameRig rig({.width = kWidth, .height = kHeight, .seed = 5});
        std::vector<std::uint64_t> out;
        if (rig.Video() == nullptr) return out;
        SDL_Renderer* renderer = rig.Video()->GetPainter().Renderer();
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        for (int i = 0; i < kFrames; ++i) {
            rig.Frame();
            if (i % kDrawEvery != 0) continue;
            rig.Draw();
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), kWidth * 4);
            out.push_back(Hash(pixels));
        }
        out.push_back(static_cast<std::uint64_t>(bench::GameRig::Level()));
        return out;
    });
    EXPECT_TRUE(hashes.has_value()) << drawing;
    return hashes.value_or(std::vector<std::uint64_t>{});
}
}  // namespace

// A played game drawn by the painter's own back end and by SDL's renderer gives the same
// bytes in every frame.
TEST(OwnDrawing, AGameDrawnByTheOwnBackEndIsByteForByteTheOneSdlDraws) {
    const std::vector<std::uint64_t> own = Frames("own"), sdl = Frames("sdl");
    ASSERT_EQ(own.size(), static_cast<std::size_t>((kFrames + kDrawEvery - 1) / kDrawEvery + 1));
    ASSERT_EQ(own.size(), sdl.size());
    EXPECT_GE(own.back(), 3u) << "the game got far enough to be busy";
    for (std::size_t f = 0; f + 1 < own.size(); ++f) {
        if (own[f] != sdl[f]) {
            ADD_FAILURE() << "frame " << f * kDrawEvery << " differs";
            break;
        }
    }
}
