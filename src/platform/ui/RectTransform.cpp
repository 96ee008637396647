/*
 * Sets up anchored rectangles and resolves them to screen pixels. Nothing is cached: each query
 * climbs the parents to find the top-most canvas, then applies the frames from there back down to
 * this object.
 */
#include "platform/ui/RectTransform.h"

#include <vector>

#include "platform/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/video/Screen.h"

RectTransform& RectTransform::Anchor(Vec2 point, Vec2 size, Vec2 position) {
    anchorMin = anchorMax = point;
    pivot = point;
    sizeDelta = size;
    anchoredPosition = position;
    return *this;
}

RectTransform& RectTransform::Stretch(Vec2 min, Vec2 max, float inset) {
    anchorMin = min;
    anchorMax = max;
    pivot = {0.5f, 0.5f};
    // An inset of 20 gives -40, which the centred pivot splits into 20 on each side.
    sizeDelta = {-2.0f * inset, -2.0f * inset};
    anchoredPosition = {};
    return *this;
}

UiFrame RectTransform::GetFrame() const {
    // The chain from the top-most canvas (or the root) down to this object.
    std::vector<const GameObject*> chain;
    const GameObject* root = gameObject;
    for (const GameObject* o = gameObject; o != nullptr; o = o->Parent()) {
        chain.push_back(o);
        // Later matches overwrite earlier ones, so the outermost canvas wins over nested ones.
        if (o->GetComponent<Canvas>() != nullptr) root = o;
    }
    // With no canvas anywhere in the chain, the outermost object becomes the root.
    if (root == gameObject && gameObject->GetComponent<Canvas>() == nullptr) root = chain.back();
    while (chain.back() != root) chain.pop_back();

    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // The smaller ratio makes the whole reference area fit: 540 by 1920 pixels gives min(0.5, 1) =
    // 0.5.
    const float scale = std::min(w / Canvas::kReferenceResolution.x, h / Canvas::kReferenceResolution.y);
    UiFrame frame = UiFrame::OfCanvas(w, h, scale);
    if (root->GetComponent<Canvas>() == nullptr) frame = UiFrame::OfChild(frame, *root);
    // Skips the root, whose frame is already in place.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) frame = UiFrame::OfChild(frame, **it);
    return frame;
}

ScreenRect RectTransform::GetScreenRect() const {
    return GetFrame().ToScreen();
}
