#pragma once

#include "platform/ui/TextLabel.h"

/// A UI text label (plain text).
class Text final : public TextLabel {
public:
    Text() : TextLabel(false) {}
};
