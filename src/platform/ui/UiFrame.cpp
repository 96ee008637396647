/*
 * Carries a UI rectangle from canvas units to picture pixels. OfCanvas makes the root frame,
 * OfChild derives each child's frame from its parent's, and ToScreen applies the gathered scale
 * and offset at the end. Local scales go into that map and never into width or height, so a
 * parent's frame must be worked out before its children's.
 */
#include "platform/ui/UiFrame.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/ui/RectTransform.h"

ScreenRect UiFrame::ToScreen() const {
    const float left = offsetX + x * scaleX, right = offsetX + (x + width) * scaleX;
    const float top = offsetY - (y + height) * scaleY, bottom = offsetY - y * scaleY;
    // A negative scale swaps the edges; the smaller edge and the absolute difference keep the size
    // from going negative.
    return {std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top)};
}

UiFrame UiFrame::OfCanvas(float pictureWidth, float pictureHeight, float scale) {
    UiFrame f;
    f.width = pictureWidth / scale;
    f.height = pictureHeight / scale;
    f.scaleX = f.scaleY = scale;
    f.offsetX = 0.0f;
    // Canvas y points up and picture y down, so y = 0 lands on the bottom edge.
    f.offsetY = pictureHeight;
    f.baseScale = scale;
    return f;
}

UiFrame UiFrame::OfChild(const UiFrame& parent, const GameObject& child) {
    UiFrame f = parent;
    const Vec3 local = child.LocalPosition();
    const Vec3 scale = child.LocalScale();
    Vec2 pivotPos;
    if (const RectTransform* rt = child.GetComponent<RectTransform>()) {
        const Vec2 refMin{parent.x + rt->anchorMin.x * parent.width,
                          parent.y + rt->anchorMin.y * parent.height};
        const Vec2 refMax{parent.x + rt->anchorMax.x * parent.width,
                          parent.y + rt->anchorMax.y * parent.height};
        const Vec2 span = refMax - refMin;
        // With a span of 200, a sizeDelta of -20 gives 180; with equal anchors the span is 0 and
        // sizeDelta is the whole size.
        const Vec2 size = span + rt->sizeDelta;
        pivotPos = {refMin.x + span.x * rt->pivot.x + rt->anchoredPosition.x + local.x,
                    refMin.y + span.y * rt->pivot.y + rt->anchoredPosition.y + local.y};
        f.x = pivotPos.x - size.x * rt->pivot.x;
        f.y = pivotPos.y - size.y * rt->pivot.y;
        f.width = size.x;
        f.height = size.y;
    } else {
        // Width and height stay the parent's, copied above, and the pivot is the centre.
        f.x = parent.x + local.x;
        f.y = parent.y + local.y;
        pivotPos = {f.x + f.width * 0.5f, f.y + f.height * 0.5f};
    }
    // Scaling about the pivot: picture = parent map of (pivot + (u − pivot) × scale).
    f.scaleX = parent.scaleX * scale.x;
    f.scaleY = parent.scaleY * scale.y;
    // Keeps the pivot where the parent's map puts it: pivot 100, parent scale 2 and local scale
    // 0.5 add 100 to the offset, and 100 + 100 × 1 is still 200.
    f.offsetX = parent.offsetX + pivotPos.x * parent.scaleX * (1.0f - scale.x);
    f.offsetY = parent.offsetY - pivotPos.y * parent.scaleY * (1.0f - scale.y);
    return f;
}
