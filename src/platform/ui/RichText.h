#pragma once

#include "platform/ui/Label.h"

/// A UI text label that reads <b>…</b> and <color=#rrggbb>…</color> in its text.
class RichText final : public Label {
public:
    RichText() : Label(true) {}
};
