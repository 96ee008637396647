#pragma once

#include <functional>
#include <string>

#include "platform/Math.h"
#include "platform/render/SpriteShape.h"
#include "platform/render/TextAnchor.h"

class Button;
class GameObject;
class Image;
class Text;
class WindowTransition;
struct PaddleLook;

/// Builders for the parts the screen templates are made of. Positions and sizes are canvas
/// units (1080 × 1920, y up) from an anchor point of the parent's rectangle.
namespace ScreenWidgets {
/// Where an element sits in its parent: anchor point (0,0 bottom left; 1,1 top right), size
/// and the offset of its centre from the anchor point.
struct Place {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 size{100.0f, 100.0f};
    Vec2 position;
};

/// The root of a screen: spans the canvas and carries an image that stops pointers from
/// reaching what lies below (alpha 0 when `color` says so).
Image& ScreenRoot(GameObject& root, Color color);
/// Gives `panel` the rounded, shadowed face every card and window panel wears.
Image& PanelFace(GameObject& panel);
/// The root of a screen that lets pointers through everywhere but its buttons.
void OpenScreenRoot(GameObject& root);
/// A child spanning its parent.
GameObject& Fill(GameObject& parent, std::string name);
/// A child placed in its parent.
GameObject& Node(GameObject& parent, std::string name, const Place& place);
/// A child with a shape image.
Image& Shape(GameObject& parent, std::string name, const Place& place, Color color,
             SpriteShape shape = SpriteShape::RoundedRect, float roundness = 0.5f);
/// A label that lets pointers through.
Text& Label(GameObject& parent, std::string name, std::string text, const Place& place, int fontSize,
            Color color, bool bold = false, TextAnchor alignment = TextAnchor::MiddleCenter);

/// How a button looks.
struct ButtonLook {
    Color fill;
    Color text;
    SpriteShape icon = SpriteShape::Rect;  ///< Rect: no icon
    int fontSize = 56;
};
/// A rounded button named `name` (the handler it calls) with a caption and an optional icon
/// left of it; clicking calls `onClick`.
Button& TextButton(GameObject& parent, std::string name, std::string caption, const Place& place,
                   const ButtonLook& look, std::function<void()> onClick);
/// A round button with an icon (the child "Icon") and, when `caption` is not empty, a caption
/// below it. Without `onClick` the button's own component adds its handler.
Button& IconButton(GameObject& parent, std::string name, SpriteShape icon, std::string caption,
                   const Place& place, Color fill, Color iconColor, std::function<void()> onClick);

/// A picture of a paddle look filling `place` (with its outline when the look has one).
GameObject& PaddlePicture(GameObject& parent, std::string name, const PaddleLook& look, const Place& place);

/// The parts of a window: the content that scales or slides, the panel inside it, and the
/// transition on the root.
struct Window {
    GameObject* content = nullptr;
    GameObject* panel = nullptr;
    WindowTransition* transition = nullptr;
};
/// Makes `root` a window: a dimming backdrop over the whole canvas, a centred panel of
/// `panelSize` with `title` across its top, and a `WindowTransition` that animates the
/// content and fades the backdrop.
Window MakeWindow(GameObject& root, Vec2 panelSize, std::string title);
/// A round close button in the panel's top right corner.
Button& CloseButton(GameObject& panel, std::string name, std::function<void()> onClick);
/// The row of the two replay buttons, centred at height `y` of `parent`: the last game's and
/// the best game's replay, each opened in a window of its own (`ReplayShelf`).
void ReplayButtons(GameObject& parent, float y);
}  // namespace ScreenWidgets
