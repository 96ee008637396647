#pragma once

#include "platform/Math.h"
#include "platform/render/SpriteShape.h"

class Image;

/// One picture of a sound or music switch: a generated icon in a colour.
struct SwitchPicture {
    SpriteShape shape = SpriteShape::Speaker;
    Color color = Color::White();

    /// Puts this picture on `image` (nothing when there is no image).
    void ShowOn(Image* image) const;

    bool operator==(const SwitchPicture&) const = default;
};

/// The pictures of the two switches unless the scene sets others: the icon bright while on,
/// dimmed while off.
namespace SwitchPictures {
inline constexpr Color kOffColor{0.55f, 0.55f, 0.6f, 0.4f};
inline constexpr SwitchPicture kSoundOn{SpriteShape::Speaker, Color::White()};
inline constexpr SwitchPicture kSoundOff{SpriteShape::Speaker, kOffColor};
inline constexpr SwitchPicture kMusicOn{SpriteShape::Note, Color::White()};
inline constexpr SwitchPicture kMusicOff{SpriteShape::Note, kOffColor};
}  // namespace SwitchPictures
