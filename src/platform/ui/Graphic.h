#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/ui/UiFrame.h"

class Painter;

/// How one UI element is drawn this frame.
struct UiDraw {
    ScreenRect rect;     ///< picture pixels
    float alpha = 1.0f;  ///< the groups' alpha above it
    float baseScale = 1.0f;
    Vec2 stretch{1.0f, 1.0f};
    Color tint = Color::White();  ///< a button's pressed or disabled look
};

/// A visible UI element on a canvas: an image or a label. It blocks pointers from what lies
/// below it when `raycastTarget` is set.
class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;

    virtual void Draw(const UiDraw& draw, Painter& painter) = 0;
};
