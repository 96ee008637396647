#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

/// Engine-internal: storage for pictures of 32-bit pixels, reserved once and handed out in runs,
/// so that pictures taken and given back never reach the heap. A run is taken from the lowest
/// free place that holds it and given-back runs join their free neighbours, so the storage in
/// use stays packed at its start: the memory is reserved but only touched as far as pictures
/// have reached.
class PixelStore {
public:
    /// Room for `pixels` pixels in at most `runs` runs at once.
    PixelStore(std::size_t pixels, std::size_t runs);
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

    /// A run of at least `n` pixels (n > 0), aligned to 64 bytes; null when no free place holds it
    /// or `runs` runs are out.
    std::uint32_t* Take(std::size_t n);
    /// Gives back a run taken with the same `n`.
    void Give(std::uint32_t* run, std::size_t n);
    /// Pixels in runs taken (rounded as they are taken), the furthest pixel ever taken, and room.
    std::size_t Used() const { return used; }
    std::size_t Reached() const { return reached; }
    std::size_t Capacity() const { return capacity; }
    std::size_t Runs() const { return taken; }

    /// The pixels a run of `n` takes.
    static std::size_t Rounded(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }

private:
    static constexpr std::size_t kAlign = 16;  // pixels: 64 bytes, a cache line
    struct Hole {
        std::size_t at = 0;
        std::size_t size = 0;
    };

    std::unique_ptr<std::uint32_t[]> block;
    std::uint32_t* base = nullptr;  // the block's first 64-byte boundary
    std::size_t capacity = 0;
    std::size_t maxRuns = 0;
    std::size_t top = 0;      // everything from here on is free
    std::vector<Hole> holes;  // free places below `top`, by address, never touching each other
    std::size_t used = 0;
    std::size_t reached = 0;
    std::size_t taken = 0;
};
