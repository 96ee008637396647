/*
 * Builds screen parts in layers: `Node` or `Fill` makes a child through the parent's scene and
 * gives it a rectangle, then the builder adds its image, text or button. Buttons, pictures and
 * windows are composed from these same pieces. Shapes and labels ignore pointers, so a click on a
 * button's icon or caption reaches the button's own image. Order matters where parts overlap,
 * since later siblings are meant to lie on top.
 */
#include "content/screens/ScreenWidgets.h"

#include <utility>

#include "content/screens/PaddleLooks.h"
#include "content/screens/ScreenParts.h"
#include "content/screens/ScreenStyle.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/replay/ReplayShelf.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/GameManager.h"
#include "screens/ScreenKinds.h"
#include "screens/WindowTransition.h"

namespace ScreenWidgets {
namespace {
constexpr float kTitleBand = 190.0f;  // the panel's top band holding the title
constexpr float kCloseSize = 120.0f;
constexpr float kIconInset = 0.62f;  // an icon's share of its round button
constexpr float kCaptionHeight = 60.0f;

// Adds a rectangle only when the object has none, so the builders accept both fresh objects and
// ones already laid out.
RectTransform& Rect(GameObject& o) {
    auto* rect = o.GetComponent<RectTransform>();
    return rect != nullptr ? *rect : *o.AddComponent<RectTransform>();
}
}  // namespace

Image& ScreenRoot(GameObject& root, Color color) {
    Rect(root).Stretch();
    auto* image = root.AddComponent<Image>();
    image->color = color;
    image->shape = SpriteShape::Rect;
    return *image;
}

void OpenScreenRoot(GameObject& root) {
    Rect(root).Stretch();
}

GameObject& Fill(GameObject& parent, std::string name) {
    GameObject& o = parent.GetScene().CreateObject(std::move(name), &parent);
    Rect(o).Stretch();
    return o;
}

GameObject& Node(GameObject& parent, std::string name, const Place& place) {
    GameObject& o = parent.GetScene().CreateObject(std::move(name), &parent);
    // Centred on `position`, whichever point it is anchored to.
    Rect(o).Anchor(place.anchor, place.size, place.position).pivot = {0.5f, 0.5f};
    return o;
}

Image& Shape(GameObject& parent, std::string name, const Place& place, Color color, SpriteShape shape,
             float roundness) {
    GameObject& o = Node(parent, std::move(name), place);
    auto* image = o.AddComponent<Image>();
    image->color = color;
    image->shape = shape;
    image->roundness = roundness;
    // A shape laid over a button would otherwise take the pointer in place of the button's image.
    image->raycastTarget = false;
    return *image;
}

Text& Label(GameObject& parent, std::string name, std::string text, const Place& place, int fontSize,
            Color color, bool bold, TextAnchor alignment) {
    GameObject& o = Node(parent, std::move(name), place);
    auto* label = o.AddComponent<Text>();
    label->SetText(std::move(text));
    label->fontSize = fontSize;
    label->color = color;
    label->bold = bold;
    label->alignment = alignment;
    label->raycastTarget = false;
    return *label;
}

Button& TextButton(GameObject& parent, std::string name, std::string caption, const Place& place,
                   const ButtonLook& look, std::function<void()> onClick) {
    GameObject& o = Node(parent, std::move(name), place);
    auto* image = o.AddComponent<Image>();
    image->color = look.fill;
    image->shape = SpriteShape::RoundedRect;
    image->roundness = ScreenStyle::kButtonRoundness;
    image->shadowOffset = ScreenStyle::kShadowOffset;
    image->shadowColor = ScreenStyle::kShadow;
    const bool hasIcon = look.icon != SpriteShape::Rect;
    const float h = place.size.y;
    if (hasIcon) {
        // Sizes follow the button's height: at 400 by 90 the icon is 45 wide and centred 49.5 from
        // the left edge, so it covers 27 to 72.
        const float iconSize = h * 0.5f;
        Shape(o, "Icon", {{0.0f, 0.5f}, {iconSize, iconSize}, {h * 0.55f, 0.0f}}, look.text, look.icon);
    }
    // The strip kept for the icon; the caption gets the rest, less 20 at either end. At 400 by 90
    // `left` is 81, so the caption is 279 wide, shifted 40.5 right, and covers 101 to 380. Without
    // an icon it is 360 wide and centred.
    const float left = hasIcon ? h * 0.9f : 0.0f;
    Label(o, "Caption", std::move(caption),
          {{0.5f, 0.5f}, {place.size.x - left - 40.0f, h}, {left * 0.5f, 0.0f}}, look.fontSize, look.text,
          true);
    auto* button = o.AddComponent<Button>();
    button->AddListener(std::move(onClick));
    return *button;
}

Button& IconButton(GameObject& parent, std::string name, SpriteShape icon, std::string caption,
                   const Place& place, Color fill, Color iconColor, std::function<void()> onClick) {
    GameObject& o = Node(parent, std::move(name), place);
    auto* image = o.AddComponent<Image>();
    image->color = fill;
    image->shape = SpriteShape::Circle;
    image->shadowOffset = ScreenStyle::kShadowOffset;
    image->shadowColor = ScreenStyle::kShadow;
    // Taken from the width alone, so `place` is expected to be square; a 120 button gets an icon
    // of 74.4.
    const float iconSize = place.size.x * kIconInset;
    Shape(o, "Icon", {{0.5f, 0.5f}, {iconSize, iconSize}, {}}, iconColor, icon);
    if (!caption.empty()) {
        // The centre lies 30 + 16 = 46 under the button's bottom edge, leaving a gap of 16. The
        // box reaches 60 past the button on both sides to make room for longer words.
        Label(o, "Caption", std::move(caption),
              {{0.5f, 0.0f}, {place.size.x + 120.0f, kCaptionHeight}, {0.0f, -kCaptionHeight * 0.5f - 16.0f}},
              ScreenStyle::kSmallSize, ScreenStyle::kBody);
    }
    auto* button = o.AddComponent<Button>();
    // An empty function is not registered, because calling one throws `std::bad_function_call`.
    if (onClick) button->AddListener(std::move(onClick));
    return *button;
}

GameObject& PaddlePicture(GameObject& parent, std::string name, const PaddleLook& look, const Place& place) {
    constexpr float kOutlineWidth = 8.0f;
    GameObject& picture = Node(parent, std::move(name), place);
    if (look.outlined) {
        // Made before the face, which covers its middle and leaves a rim of 8 on each side. The
        // rim lies outside `place`, so an outlined picture is 16 wider and taller than asked.
        Shape(picture, "Outline",
              {{0.5f, 0.5f}, {place.size.x + 2 * kOutlineWidth, place.size.y + 2 * kOutlineWidth}, {}},
              kPaddleOutline, look.shape, look.roundness);
    }
    Shape(picture, "Face", {{0.5f, 0.5f}, place.size, {}}, look.color, look.shape, look.roundness);
    return picture;
}

Image& PanelFace(GameObject& panel) {
    auto* face = panel.AddComponent<Image>();
    face->color = ScreenStyle::kPanel;
    face->shape = SpriteShape::RoundedRect;
    face->roundness = ScreenStyle::kPanelRoundness;
    face->shadowOffset = ScreenStyle::kShadowOffset * 2.0f;
    face->shadowColor = ScreenStyle::kShadow;
    return *face;
}

Window MakeWindow(GameObject& root, Vec2 panelSize, std::string title) {
    // The backdrop sits on the root and the panel under a separate content object, so the
    // transition can move or scale the content while the backdrop stays put.
    Image& backdrop = ScreenRoot(root, ScreenStyle::kBackdrop);
    Window w;
    w.content = &Fill(root, ScreenParts::kContent);
    GameObject& panel = Node(*w.content, "Panel", {{0.5f, 0.5f}, panelSize, {}});
    PanelFace(panel);
    w.panel = &panel;
    Shape(panel, "TitleBand", {{0.5f, 1.0f}, {panelSize.x - 80.0f, 8.0f}, {0.0f, -kTitleBand}},
          ScreenStyle::kAccent, SpriteShape::Capsule);
    Text& heading = Label(
        panel, "Title", std::move(title),
        {{0.5f, 1.0f}, {panelSize.x - 2.0f * kCloseSize - 40.0f, kTitleBand}, {0.0f, -kTitleBand * 0.5f}},
        ScreenStyle::kHeadingSize, ScreenStyle::kTitle, true);
    heading.wrap = false;
    heading.bestFit = true;
    w.transition = root.AddComponent<WindowTransition>();
    w.transition->BackLay = &backdrop;
    w.transition->WindowContent = w.content;
    return w;
}

Button& CloseButton(GameObject& panel, std::string name, std::function<void()> onClick) {
    // The centre lies 90 left of and 95 below the panel's corner, so the button ends 155 below the
    // top edge, above the title line at 190.
    return IconButton(
        panel, std::move(name), SpriteShape::Cross, "",
        {{1.0f, 1.0f}, {kCloseSize, kCloseSize}, {-kCloseSize * 0.5f - 30.0f, -kCloseSize * 0.5f - 35.0f}},
        ScreenStyle::kPanelInset, ScreenStyle::kTitle, std::move(onClick));
}
void ReplayButtons(GameObject& parent, float y) {
    const ButtonLook look{ScreenStyle::kSecondary, ScreenStyle::kTitle, SpriteShape::Play, 40};
    // Captures nothing, so each handler can keep its own copy after this function returns. Without
    // a `GameManager` the click sound is skipped, but the replay is still requested.
    auto watch = [](ReplayShelf::Which which) {
        if (GameManager::instance != nullptr) GameManager::instance->PlayButtonClickSound();
        ReplayShelf::Watch(which);
    };
    // Centres at -220 and 220 with a width of 400 leave a gap of 40 between the buttons.
    TextButton(parent, ButtonNames::kWatchLast, "Last game", {{0.5f, 0.5f}, {400.0f, 90.0f}, {-220.0f, y}},
               look, [watch] { watch(ReplayShelf::Which::Last); });
    ButtonLook best = look;
    best.icon = SpriteShape::Trophy;
    TextButton(parent, ButtonNames::kWatchBest, "Best game", {{0.5f, 0.5f}, {400.0f, 90.0f}, {220.0f, y}},
               best, [watch] { watch(ReplayShelf::Which::Best); });
}
}  // namespace ScreenWidgets
