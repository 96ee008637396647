#pragma once

#include "platform/ui/TextLabel.h"

/// A UI text label that reads <b>…</b> and <color=#rrggbb>…</color> in its text.
class RichText final : public TextLabel {
public:
    RichText() : TextLabel(true) {}
};
