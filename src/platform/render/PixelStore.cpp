/*
 * Carves runs out of one block by first fit: Take tries the holes in address order and only then
 * moves top up, while Give files the run as a hole, merges it and may lower top again. Between
 * calls the holes stay sorted, apart from each other and short of top, and both methods rely on
 * that. Sizes pass through Rounded on both sides, so every run and hole starts on a multiple of
 * kAlign.
 */
#include "platform/render/PixelStore.h"

#include <algorithm>

PixelStore::PixelStore(std::size_t pixels, std::size_t runs) : capacity(Rounded(pixels)), maxRuns(runs) {
    // Left uninitialised: pages the pictures never reach are never touched.
    block.reset(new std::uint32_t[capacity + kAlign]);
    const auto address = reinterpret_cast<std::uintptr_t>(block.get());
    // Rounds up to the next multiple of 64: address 1040 gives 1088, so base starts 12 pixels in,
    // and the kAlign spare pixels cover the shift.
    const std::uintptr_t aligned = (address + kAlign * 4 - 1) / (kAlign * 4) * (kAlign * 4);
    base = block.get() + (aligned - address) / 4;
    // Each run taken splits at most one hole in two.
    holes.reserve(runs + 1);
}

std::uint32_t* PixelStore::Take(std::size_t n) {
    if (n == 0 || taken == maxRuns) return nullptr;
    n = Rounded(n);
    for (std::size_t i = 0; i < holes.size(); ++i) {
        Hole& h = holes[i];
        if (h.size < n) continue;
        std::uint32_t* run = base + h.at;
        h.at += n;
        h.size -= n;
        if (h.size == 0) holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(i));
        used += n;
        ++taken;
        return run;
    }
    if (capacity - top < n) return nullptr;
    std::uint32_t* run = base + top;
    top += n;
    reached = std::max(reached, top);
    used += n;
    ++taken;
    return run;
}

void PixelStore::Give(std::uint32_t* run, std::size_t n) {
    if (run == nullptr || n == 0) return;
    n = Rounded(n);
    const std::size_t at = static_cast<std::size_t>(run - base);
    used -= n;
    --taken;
    const auto next = std::lower_bound(holes.begin(), holes.end(), at,
                                       [](const Hole& h, std::size_t a) { return h.at < a; });
    const bool joinsBefore = next != holes.begin() && std::prev(next)->at + std::prev(next)->size == at;
    const bool joinsAfter = next != holes.end() && at + n == next->at;
    std::vector<Hole>::iterator hole;
    if (joinsBefore && joinsAfter) {
        hole = std::prev(next);
        hole->size += n + next->size;
        holes.erase(next);
    } else if (joinsBefore) {
        hole = std::prev(next);
        hole->size += n;
    } else if (joinsAfter) {
        hole = next;
        hole->at = at;
        hole->size += n;
    } else {
        hole = holes.insert(next, Hole{at, n});
    }
    // A hole reaching the top joins the free space above it.
    if (hole->at + hole->size == top) {
        top = hole->at;
        holes.erase(hole);
    }
}
