#pragma once

#include <cstdint>

/// Remembers the texture a renderer drew last, so that drawing an unchanged sprite skips the
/// texture cache's lookup. Filled and checked by the painter only.
struct ShapeMemo {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    void* texture = nullptr;
    unsigned generation = 0;
};
