#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/input/Input.h"

/// What the input system hands the rest of a frame once it has read its events: the touches,
/// the keys, the window's events and what drives the "Horizontal" axis. A replay records one
/// of these per frame and plays it back in place of the devices, so what the game's systems
/// see is the same whatever the event queue held.
struct InputFrame {
    /// Bits of one key in `keys`: 4 a key, key i at bit 4 i.
    static constexpr unsigned kHeldBit = 1;
    static constexpr unsigned kDownBit = 2;
    static constexpr unsigned kUpBit = 4;
    static constexpr unsigned kShiftedBit = 8;

    std::vector<Touch> touches;
    std::uint64_t keys = 0;
    /// The window's events of this frame, in the order they came.
    std::vector<WindowEvent> windowEvents;
    float stickAxis = 0.0f;
    std::optional<float> axisOverride;

    bool operator==(const InputFrame&) const = default;
};
