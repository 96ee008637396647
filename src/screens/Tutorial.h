#pragma once

#include "platform/Component.h"

/// The tutorial shown above the first game with the clock stopped.
class Tutorial final : public Component {
public:
    /// Starts the clock, then lets the screen manager store that the tutorial was seen.
    void Close();
};
