#pragma once

#include "platform/ui/Label.h"

/// A UI text label (plain text).
class Text final : public Label {
public:
    Text() : Label(false) {}
};
