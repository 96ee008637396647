#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

/// The raw 32-bit pixels of a surface row by row, the top byte included, for comparing what two
/// ways of drawing wrote.
inline std::vector<std::uint32_t> RawPixels(const SDL_Surface* s) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}
