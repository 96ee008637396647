#pragma once

#include "platform/Component.h"

/// Applies to its object and everything below it: alpha multiplies down the tree (nested
/// groups multiply); `interactable` false makes the buttons below ignore presses;
/// `blocksRaycasts` false lets pointers pass through the elements below.
class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
