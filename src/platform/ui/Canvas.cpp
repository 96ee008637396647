/*
 * Converts the screen size into canvas units and registers enabled canvases with the scene's
 * EventSystem, which lays them out and draws them in order. All canvases draw their creation
 * numbers from one counter, so no two are equal.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/EventSystem.h"
#include "platform/video/Screen.h"

namespace {
unsigned long long nextCreationOrder = 0;
}

Canvas::Canvas() : creationOrder(nextCreationOrder++) {}

// A fresh number puts the canvas after the existing ones with the same sortingOrder.
void Canvas::Remade() {
    creationOrder = nextCreationOrder++;
}

float Canvas::ScaleFactor() const {
    // A 1080 × 2400 screen gives min(1, 1.25) = 1, so Size is 1080 × 2400 units.
    return std::min(static_cast<float>(Screen::width()) / kReferenceResolution.x,
                    static_cast<float>(Screen::height()) / kReferenceResolution.y);
}

Vec2 Canvas::Size() const {
    const float s = ScaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

void Canvas::OnEnable() {
    gameObject->GetScene().GetSystem<EventSystem>().AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (auto* events = gameObject->GetScene().FindSystem<EventSystem>()) events->RemoveCanvas(*this);
}
