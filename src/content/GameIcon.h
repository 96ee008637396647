#pragma once

#include <cstdint>
#include <vector>

/// The game's icon, drawn with the game's own shapes and colours (no art is shipped): the
/// first level's box tilted above a ball and the paddle, on a rounded tile of the first
/// level's background. The installed icons and the window's icon are both drawn here.
namespace GameIcon {
/// Pixels of a `size` × `size` icon (0xAARRGGBB, straight alpha, rows from the top); the
/// tile leaves a margin of 1/16 of the size around it, as desktop icon themes expect.
std::vector<std::uint32_t> Draw(int size);
}  // namespace GameIcon
