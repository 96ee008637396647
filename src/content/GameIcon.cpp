/*
 * Draws the icon from a single list of layers measured in fractions of its side, so the same
 * picture serves every size.
 */
#include "content/GameIcon.h"

#include "content/playfield/PlayFieldLayout.h"
#include "content/screens/PaddleLooks.h"
#include "platform/render/ShapeIcon.h"

namespace {
// The first box look's blue and its lighter outline.
constexpr Color kBoxBlue = Color::Rgb8(66, 133, 244);
constexpr Color kBoxOutline = Color::Rgb8(180, 210, 255);
constexpr float kMargin = 1.0f / 16.0f;

std::vector<ShapeIcon::Layer> Layers() {
    // The margin is taken off both sides: 1 - 2/16 = 0.875, so a 64 pixel icon has a 56 pixel
    // tile.
    const float tile = 1.0f - 2.0f * kMargin;
    const PaddleLook& paddle = kPaddleLooks[1];  // amber: it stands apart from the blue box
    // Later layers cover earlier ones: the outline shares the box's place and tilt and comes
    // first, leaving only its rim visible.
    return {
        {{SpriteShape::RoundedRect, 0.45f}, 0.5f, 0.5f, tile, tile, 0.0f, PlayFieldColors::kBackgrounds[0]},
        {{SpriteShape::RoundedRect, 0.35f}, 0.5f, 0.4f, 0.34f, 0.34f, 20.0f, kBoxOutline, 0.025f},
        {{SpriteShape::RoundedRect, 0.35f}, 0.5f, 0.4f, 0.34f, 0.34f, 20.0f, kBoxBlue},
        {{SpriteShape::Circle}, 0.30f, 0.64f, 0.14f, 0.14f, 0.0f, PlayFieldColors::kBall},
        {{paddle.shape, paddle.roundness}, 0.5f, 0.80f, 0.52f, 0.10f, 0.0f, paddle.color},
    };
}
}  // namespace

std::vector<std::uint32_t> GameIcon::Draw(int size) {
    return ShapeIcon::Draw(Layers(), size);
}
