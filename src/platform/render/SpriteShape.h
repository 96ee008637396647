#pragma once

/// The generated shapes sprites and UI images are drawn from (the game ships no art). The
/// first five fill the sprite's size; the icons keep their proportions and sit centred in
/// the largest square that fits.
enum class SpriteShape {
    Rect,
    RoundedRect,  ///< corner radius = roundness × half the shorter side
    Circle,       ///< an ellipse when width and height differ
    Ring,         ///< a circle outline of ringThickness × the radius
    Capsule,      ///< a rectangle with fully rounded ends
    // icons
    Star,
    Bolt,
    Plus,
    Minus,
    Arrow,       ///< pointing up
    ArrowsWide,  ///< pointing left and right (widen)
    Bomb,
    Heart,
    Triangle,
    Play,
    Pause,
    Cross,
    Check,
    Home,
    Restart,
    Share,
    Gear,
    Trophy,
    Podium,
    Speaker,
    Note,
    Question,
    Bullet,
    Bridge,
    Paddle,
    SpeakerOff,  ///< the speaker struck through
    NoteOff,     ///< the note struck through
};

/// The parameters of a shape besides its size.
struct ShapeStyle {
    SpriteShape shape = SpriteShape::Rect;
    float roundness = 0.5f;      ///< RoundedRect: 0 square corners, 1 fully round
    float ringThickness = 0.2f;  ///< Ring: fraction of the radius

    bool operator==(const ShapeStyle&) const = default;
};
