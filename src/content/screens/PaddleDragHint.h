#pragma once

#include "platform/Component.h"

/// Sways its object left and right on real time, so the tutorial's paddle and finger show
/// the drag while the game clock stands still.
class PaddleDragHint final : public Component {
public:
    /// Canvas units either side of the resting place.
    float amplitude = 220.0f;
    /// Seconds for one sway there and back.
    float period = 2.4f;

    void OnEnable() override;
    void Update() override;

private:
    float elapsed = 0.0f;
};
