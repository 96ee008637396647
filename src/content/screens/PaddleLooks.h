#pragma once

#include <array>

#include "platform/Math.h"
#include "platform/render/SpriteShape.h"

/// The paddle looks the player chooses from, in the order of the selection screen's list and
/// of the paddle's `paddles`: index i here is look i there. The scene builds the paddle's
/// looks from this table and the selection screen draws its pictures from it.
struct PaddleLook {
    const char* name;
    SpriteShape shape;
    float roundness;
    Color color;
    /// Drawn with the outline material.
    bool outlined;
};

inline constexpr std::array<PaddleLook, 6> kPaddleLooks{{
    {"Sky", SpriteShape::RoundedRect, 0.6f, Color::Rgb8(66, 165, 245), false},
    {"Amber", SpriteShape::Capsule, 0.5f, Color::Rgb8(255, 167, 38), false},
    {"Leaf", SpriteShape::Rect, 0.0f, Color::Rgb8(102, 187, 106), true},
    {"Plum", SpriteShape::RoundedRect, 0.3f, Color::Rgb8(171, 71, 188), true},
    {"Ruby", SpriteShape::Capsule, 0.5f, Color::Rgb8(239, 83, 80), true},
    {"Lemon", SpriteShape::RoundedRect, 1.0f, Color::Rgb8(255, 238, 88), false},
}};

/// The colour of the outline drawn around outlined looks in pictures.
inline constexpr Color kPaddleOutline = Color::Rgb8(255, 255, 255);
