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
/// struck through and dimmed while off, so off reads as off without telling colours apart.
namespace SwitchPictures {
inline constexpr Color kOffColor{0.72f, 0.72f, 0.78f, 0.75f};
inline constexpr SwitchPicture kSoundOn{SpriteShape::Speaker, Color::White()};
inline constexpr SwitchPicture kSoundOff{SpriteShape::SpeakerOff, kOffColor};
inline constexpr SwitchPicture kMusicOn{SpriteShape::Note, Color::White()};
inline constexpr SwitchPicture kMusicOff{SpriteShape::NoteOff, kOffColor};
}  // namespace SwitchPictures
