#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Math.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiFrame.h"

class Button;
class Canvas;
class FocusScope;
class InputSystem;
class GameObject;
class Scene;

/// One drawn UI element of the current layout.
struct UiNode {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;
    UiDraw draw;
    /// The nearest button on its object or above it, or null.
    Button* button = nullptr;
    /// Whether that button takes presses now (interactable, under interactable groups).
    bool clickable = false;
    /// Whether it stops pointers (raycastTarget, under groups that block).
    bool blocks = false;
};

/// The UI of one scene: lays out its canvases, finds what a pointer is over, and turns
/// presses and releases of the touches into button clicks (in PreUpdate, before the
/// components' per-frame steps). What is drawn later is on top: canvases by sorting order,
/// then later siblings and children.
///
/// It also keeps the keyboard and game-controller focus: the focused button is one of the
/// clickable buttons of the top-most enabled `FocusScope`; the arrows, Tab and Shift+Tab move
/// it through them in reading order (rows from the top, each row from the left), Enter and
/// Space press it, and a ring is drawn around it until the player touches the screen (and
/// again from the next focus key). A scope that another covers keeps the button that opened
/// the cover, and the focus goes back to it when the scope is on top again. Each change is
/// traced as `focus`.
class EventSystem final : public EngineSystem {
public:
    explicit EventSystem(Scene& scene);

    /// The event system of the current engine's scene, created on first use.
    static EventSystem& Current();

    /// True when the touch with this finger id is over a UI element that blocks pointers.
    /// False when no such finger touches the screen this frame.
    bool IsPointerOverGameObject(int fingerId);
    /// The active, interactable button whose object is named `objectName` and whose centre is
    /// not covered by another pointer-blocking element; the top-most one when several are. Its
    /// centre in picture pixels goes to `centrePx`. Null when there is none.
    Button* FindClickableButton(std::string_view objectName, Vec2& centrePx);
    /// The top-most pointer-blocking element at a point, or null.
    const UiNode* Raycast(Vec2 screenPx);

    /// The elements to draw, in drawing order, laid out for the screen as it is now.
    const std::vector<UiNode>& BuildLayout();
    /// How many of the first elements of the last layout belong to canvases with a negative
    /// sorting order, which are drawn behind the world (backgrounds).
    std::size_t BehindWorldCount() const { return behindWorldCount; }

    /// The buttons clicked in this frame's PreUpdate, by pointer or by key; for telling
    /// whether a press landed (compare only, they may be gone).
    const std::vector<const Button*>& ClicksThisFrame() const { return clicksThisFrame; }
    /// The centre, in picture pixels, of a button as the current layout draws it, while it is
    /// shown and clickable; nullopt otherwise. Never reads a button that left the layout.
    std::optional<Vec2> ClickableCentre(const Button* button);

    /// The button with the keyboard focus, or null.
    Button* Focused() const { return focused; }
    /// The button under `root` that is opening another screen now: the one clicked in this
    /// frame, else the one with the focus; null when neither lies under `root`.
    const Button* OpenerUnder(const GameObject& root) const;
    /// Whether the focus ring is drawn now.
    bool RingShown() const { return ringShown; }
    /// The clickable buttons of the top-most enabled focus scope, in reading order (valid
    /// until the next call).
    const std::vector<Button*>& FocusOrder();

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void ForgetButton(Button& button);
    void ForgetScope(FocusScope& scope);

    void PreUpdate() override;

private:
    struct Walk {
        UiFrame frame;
        float alpha;
        Button* button;
        bool interactable;
        bool blocks;
    };
    void Visit(GameObject& object, Walk walk);
    /// The layout of this frame (rebuilt when stale).
    const std::vector<UiNode>& Layout();
    FocusScope* TopScope() const;
    /// Follows the top scope, moves the focus by the keys and presses the focused button.
    void UpdateFocus(const InputSystem& input);
    void SetFocus(Button* button);
    /// Puts the ring's node just after the focused button's own elements.
    void AddFocusRing();

    struct Placed {
        Button* button;
        ScreenRect rect;
        int row = 0;
        std::size_t drawn = 0;  // its place in the drawing order
    };

    static constexpr std::size_t kCanvasesAhead = 16;
    std::vector<Canvas*> canvases;
    std::vector<UiNode> nodes;
    // Working storage kept from frame to frame, so a frame's layout and focus allocate nothing.
    std::vector<Canvas*> roots;
    std::vector<Button*> focusOrder;
    std::vector<Placed> placed;
    std::vector<Button*> clicks;
    std::vector<const Button*> scratchButtons;
    std::size_t behindWorldCount = 0;
    unsigned long long layoutFrame = ~0ull;
    std::vector<std::pair<int, Button*>> pressed;  // finger id → the button it went down on
    std::vector<const Button*> clicksThisFrame;
    FocusScope* focusScope = nullptr;
    Button* focused = nullptr;
    FocusRing ring;
    /// Whether the ring is drawn: from the start and after every focus key, not after a touch.
    bool ringShown = true;
};
