#pragma once

#include "platform/ui/Graphic.h"

/// The frame drawn around the focused button: a light band inside a dark one, so it shows on
/// light and dark screens alike. Drawn by the event system over the focused button.
class FocusRing final : public Graphic {
public:
    /// Canvas units between the button's edge and the inner edge of the ring.
    static constexpr float kGap = 10.0f;
    /// Canvas units of each band.
    static constexpr float kBand = 7.0f;

    FocusRing();
    void Draw(const UiDraw& draw, Painter& painter) override;
};
