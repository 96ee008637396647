// The icon drawn for the desktop: a rounded tile with the box, a ball and the paddle on it,
// legible from 16 pixels up.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "content/GameIcon.h"
#include "platform/render/ShapeIcon.h"

namespace {
std::uint32_t At(const std::vector<std::uint32_t>& pixels, int size, float x, float y) {
    const int i = static_cast<int>(x * static_cast<float>(size));
    const int j = static_cast<int>(y * static_cast<float>(size));
    return pixels[static_cast<std::size_t>(j * size + i)];
}
std::uint32_t Alpha(std::uint32_t p) {
    return p >> 24;
}
std::uint32_t Rgb(std::uint32_t p) {
    return p & 0xFFFFFFu;
}
}  // namespace

TEST(GameIcon, ShowsTheBoxTheBallAndThePaddleOnAnOpaqueTileAtEverySize) {
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const auto pixels = GameIcon::Draw(size);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size * size));
        // Outside the tile: the margin and the rounded corners stay clear.
        EXPECT_EQ(Alpha(At(pixels, size, 0.0f, 0.0f)), 0u);
        EXPECT_EQ(Alpha(At(pixels, size, 0.07f, 0.07f)), 0u);
        EXPECT_EQ(Alpha(At(pixels, size, 0.99f, 0.5f)), 0u);
        // Inside: opaque, and the box, the ball, the paddle and the tile differ in colour.
        const std::uint32_t tile = At(pixels, size, 0.15f, 0.5f);
        const std::uint32_t box = At(pixels, size, 0.5f, 0.4f);
        const std::uint32_t ball = At(pixels, size, 0.3f, 0.64f);
        const std::uint32_t paddle = At(pixels, size, 0.5f, 0.8f);
        for (const std::uint32_t p : {tile, box, ball, paddle}) EXPECT_EQ(Alpha(p), 255u);
        EXPECT_EQ(std::set<std::uint32_t>({Rgb(tile), Rgb(box), Rgb(ball), Rgb(paddle)}).size(), 4u);
        EXPECT_EQ(Rgb(ball), 0xFFFFFFu);
    }
}

TEST(GameIcon, RgbaBytesKeepEachChannel) {
    const auto bytes = ShapeIcon::ToRgba({0x80112233u, 0xFFFFFFFFu});
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x11, 0x22, 0x33, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(GameIcon::Draw(0).empty());
}
