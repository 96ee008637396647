/*
 * Flattens the active canvas trees into one list of nodes in drawing order, then answers pointer
 * and focus questions from that list. Drawing order runs forwards and hit tests run backwards, so
 * the element painted last is hit first. The list is stamped with the frame it was built in; the
 * value ~0 marks it stale, and the next Layout() call rebuilds it. PreUpdate works in a fixed
 * order: rebuild, read the touches, run the clicks, then handle focus and keys on whatever the
 * clicks left. Buttons and scopes are held as plain pointers, which the Forget functions drop.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FocusScope.h"
#include "platform/ui/RectTransform.h"
#include "platform/video/Screen.h"

namespace {
bool Contains(const std::vector<Button*>& buttons, const Button* b) {
    return std::find(buttons.begin(), buttons.end(), b) != buttons.end();
}

// Climbs the parents from the object, so a root counts as under itself and a null object gives
// false.
bool IsUnder(const GameObject* object, const GameObject* root) {
    for (; object != nullptr; object = object->Parent()) {
        if (object == root) return true;
    }
    return false;
}
}  // namespace

EventSystem::EventSystem(Scene& /*scene*/) {}

EventSystem& EventSystem::Current() {
    return Engine::Current().CurrentScene().GetSystem<EventSystem>();
}

void EventSystem::AddCanvas(Canvas& canvas) {
    // Room for a scene's canvases made with the first: one shown in play (a notice) adds none.
    if (canvases.capacity() == 0) canvases.reserve(kCanvasesAhead);
    // A canvas already listed is not added again, since a second entry would lay out and draw its
    // tree twice.
    if (std::find(canvases.begin(), canvases.end(), &canvas) == canvases.end()) canvases.push_back(&canvas);
    layoutFrame = ~0ull;
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
    canvases.erase(std::remove(canvases.begin(), canvases.end(), &canvas), canvases.end());
    layoutFrame = ~0ull;
}

// Without this, UpdateFocus would go on to ask the old scope whether it is enabled and hand it a
// button to return to.
void EventSystem::ForgetScope(FocusScope& scope) {
    if (focusScope == &scope) focusScope = nullptr;
}

// Called from Button::OnDisable. It clears the focus directly, not through SetFocus, so no focus
// trace is written; UpdateFocus picks a new start when it finds the focus missing from the order.
void EventSystem::ForgetButton(Button& button) {
    if (focused == &button) focused = nullptr;
    pressed.erase(
        std::remove_if(pressed.begin(), pressed.end(), [&](const auto& p) { return p.second == &button; }),
        pressed.end());
    layoutFrame = ~0ull;
}

// The walk state is passed by value: what a group or button changes here reaches the children but
// not the siblings. An object's own graphics are added before its children's, which puts the
// children on top. An inactive object cuts off its whole subtree.
void EventSystem::Visit(GameObject& object, Walk walk) {
    if (!object.ActiveInHierarchy()) return;
    if (const auto* group = object.GetComponent<CanvasGroup>(); group && group->Enabled()) {
        // Nested groups of alpha 0.5 and 0.5 draw at 0.25. The two flags combine by "and", so an
        // inner group cannot switch back on what an outer one switched off.
        walk.alpha *= group->alpha;
        walk.interactable = walk.interactable && group->interactable;
        walk.blocks = walk.blocks && group->blocksRaycasts;
    }
    Button* own = object.GetComponent<Button>();
    // A disabled button counts as absent, so its images belong to the nearest enabled button
    // above, if there is one.
    if (own && !own->Enabled()) own = nullptr;
    if (own) walk.button = own;
    const bool clickable = walk.button && walk.button->interactable && walk.interactable;

    const ScreenRect rect = walk.frame.ToScreen();
    for (const auto& c : object.Components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (g == nullptr || !g->Enabled()) continue;
        UiNode node;
        node.object = &object;
        node.graphic = g;
        node.draw.rect = rect;
        node.draw.alpha = walk.alpha;
        node.draw.baseScale = walk.frame.baseScale;
        node.draw.stretch = walk.frame.Stretch();
        // The tint goes only to graphics on the button's own object. An image on a child, such as
        // a label, takes presses for the button but keeps its own colour.
        if (own) {
            if (!clickable)
                node.draw.tint.a = own->disabledAlpha;
            else if (own->pressed)
                node.draw.tint = own->pressedTint;
        }
        node.button = walk.button;
        node.clickable = clickable;
        node.blocks = walk.blocks && g->raycastTarget;
        nodes.push_back(node);
    }
    // Kept apart because the loop overwrites walk.frame; each child must be placed in this
    // object's frame, not in that of the sibling before it.
    const UiFrame frame = walk.frame;
    for (std::size_t i = 0; i < object.Children().size(); ++i) {
        GameObject& child = *object.Children()[i];
        walk.frame = UiFrame::OfChild(frame, child);
        Visit(child, walk);
    }
}

const std::vector<UiNode>& EventSystem::BuildLayout() {
    // Built into vectors that keep their storage from frame to frame: no allocation once the
    // screens have been shown.
    nodes.clear();
    roots.clear();
    // There are never more roots than canvases, so the pushes below need no further storage.
    roots.reserve(canvases.capacity());
    for (Canvas* c : canvases) {
        if (!c->IsActiveAndEnabled()) continue;
        const GameObject* parent = c->gameObject->Parent();
        // A canvas below another is reached by Visit through its parent; as a root too, it would
        // be drawn twice.
        if (parent != nullptr && parent->GetComponentInParent<Canvas>() != nullptr)
            continue;  // drawn with its parent
        roots.push_back(c);
    }
    std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->CreationOrder() < b->CreationOrder();  // unique: the order is total
    });
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    behindWorldCount = 0;
    for (Canvas* c : roots) {
        Visit(*c->gameObject, {UiFrame::OfCanvas(w, h, c->ScaleFactor()), 1.0f, nullptr, true, true});
        // Roots are sorted by ascending order, so the negative ones come first. With orders -1 (3
        // nodes) and 0 (5 nodes) the count stays at 3.
        if (c->sortingOrder < 0) behindWorldCount = nodes.size();
    }
    AddFocusRing();
    layoutFrame = Time::frameCount();
    return nodes;
}

// Finds the first node on the button's own object, for the ring's rectangle, and the button's last
// node, for its place in the order. With the image at 4 and a label at 5, the ring goes in at 6.
// The value nodes.size() stands for "not found".
void EventSystem::AddFocusRing() {
    if (focused == nullptr || !ringShown) return;
    std::size_t own = nodes.size(), last = nodes.size();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].button != focused || !nodes[i].clickable) continue;
        if (own == nodes.size() && nodes[i].object == focused->gameObject) own = i;
        last = i;
    }
    if (own == nodes.size()) return;  // not shown, or shown without an image of its own
    // The button stays null and blocks stays false, so the ring neither catches pointers nor
    // enters the focus order.
    UiNode node;
    node.object = focused->gameObject;
    node.graphic = &ring;
    node.draw = nodes[own].draw;
    // The copied draw data may hold the pressed tint or the faded alpha of the button; white keeps
    // the ring's own colours.
    node.draw.tint = Color::White();
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(last + 1), node);
    // A ring inside a background canvas is drawn behind the world as well, and without this step
    // the last background node would slip in front.
    if (last < behindWorldCount) ++behindWorldCount;
}

std::optional<Vec2> EventSystem::ClickableCentre(const Button* button) {
    for (const UiNode& node : Layout()) {
        if (node.button != button || !node.clickable || button == nullptr) continue;
        const RectTransform* rt = button->gameObject->GetComponent<RectTransform>();
        // The matching node may be a child's image, so the rectangle of the button's own object is
        // preferred.
        return rt ? rt->GetScreenRect().Centre() : node.draw.rect.Centre();
    }
    return std::nullopt;
}

// Searches from the top-most node down, so a scope is found only if something under it is drawn.
// It reads the nodes as they stand; callers bring the layout up to date first.
FocusScope* EventSystem::TopScope() const {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (it->object == nullptr) continue;
        FocusScope* scope = it->object->GetComponentInParent<FocusScope>();
        if (scope != nullptr && scope->IsActiveAndEnabled()) return scope;
    }
    return nullptr;
}

const std::vector<Button*>& EventSystem::FocusOrder() {
    Layout();
    std::vector<Button*>& buttons = focusOrder;
    buttons.clear();
    placed.clear();
    FocusScope* scope = TopScope();
    if (scope == nullptr) return buttons;
    for (const UiNode& node : nodes) {
        // Focus needs an image on the button's own object, while for a pointer an image on a child
        // is enough.
        if (node.button == nullptr || !node.clickable || node.object != node.button->gameObject) continue;
        if (Contains(buttons, node.button) || !IsUnder(node.object, scope->gameObject)) continue;
        buttons.push_back(node.button);
        placed.push_back({node.button, node.draw.rect, 0, placed.size()});
    }
    // Reading order: rows from the top, a button joining the row above when its centre lies
    // within half the smaller height of that row's first button; each row from the left. Ties
    // keep the drawing order (sorted by position in it, so the sort needs no buffer).
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.rect.Centre().y != b.rect.Centre().y) return a.rect.Centre().y < b.rect.Centre().y;
        return a.drawn < b.drawn;
    });
    // Each button is compared with the first of its row, not with its neighbour, so a row cannot
    // drift downwards. With heights of 40 the tolerance is 20: centres at y 100, 115 and 130 give
    // rows 0, 0 and 1, as 130 is 30 below the first.
    for (std::size_t i = 1, rowStart = 0; i < placed.size(); ++i) {
        const ScreenRect& first = placed[rowStart].rect;
        const float tolerance = 0.5f * std::min(first.height, placed[i].rect.height);
        if (placed[i].rect.Centre().y - first.Centre().y <= tolerance) {
            placed[i].row = placed[rowStart].row;
        } else {
            placed[i].row = placed[rowStart].row + 1;
            rowStart = i;
        }
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.row != b.row) return a.row < b.row;
        if (a.rect.Centre().x != b.rect.Centre().x) return a.rect.Centre().x < b.rect.Centre().x;
        if (a.rect.Centre().y != b.rect.Centre().y) return a.rect.Centre().y < b.rect.Centre().y;
        return a.drawn < b.drawn;
    });
    buttons.clear();
    for (const Placed& p : placed) buttons.push_back(p.button);
    return buttons;
}

void EventSystem::SetFocus(Button* button) {
    if (button == focused) return;
    focused = button;
    // The ring is part of the layout, so moving the focus needs a rebuild.
    layoutFrame = ~0ull;
    if (button == nullptr) return;
    Trace::Write(TraceEvents::kFocus, [&](TraceEvent& e) { e.Field("name", button->gameObject->name); });
}

const Button* EventSystem::OpenerUnder(const GameObject& root) const {
    const Button* opener = nullptr;
    for (const Button* clicked : clicksThisFrame) {
        // The loop runs on after a match, so the latest click under the root wins.
        if (IsUnder(clicked->gameObject, &root)) opener = clicked;
    }
    if (opener == nullptr && focused != nullptr && IsUnder(focused->gameObject, &root)) opener = focused;
    return opener;
}

void EventSystem::UpdateFocus(const InputSystem& input) {
    // The clicks that ran just before may have opened or closed screens, and TopScope reads the
    // nodes directly.
    Layout();
    FocusScope* top = TopScope();
    // Called outside the condition below, where short-circuiting could skip it.
    const bool opened = top != nullptr && top->TakeOpened();
    const std::vector<Button*>& order = FocusOrder();
    // A scope that comes on top, or opens again, starts at the button it was asked to return
    // to (the one that opened the screen that just closed over it), else at its main button;
    // within a scope the focus stays where the player moved it while that button can take it.
    if (top != focusScope || opened || !Contains(order, focused)) {
        // A scope still enabled under the one that came on top (the games service's screens
        // over the menu) gets the focus back where it was when it is on top again.
        if (focusScope != nullptr && top != focusScope && focusScope->IsActiveAndEnabled())
            focusScope->ReturnFocusTo(OpenerUnder(*focusScope->gameObject));
        focusScope = top;
        const Button* back = top != nullptr ? top->TakeReturnTo() : nullptr;
        Button* start = nullptr;
        // The button to return to is only compared by address, and the start is taken from the
        // order, so one that has left the screen is never read.
        if (auto it = std::find(order.begin(), order.end(), back); back != nullptr && it != order.end()) {
            start = *it;
        } else if (top != nullptr && Contains(order, top->defaultButton)) {
            start = top->defaultButton;
        }
        if (start == nullptr && !order.empty()) start = order.front();
        SetFocus(start);
    }
    if (order.empty() || focused == nullptr) return;
    const bool backTab = input.KeyDownWithShift(Key::Tab);
    const bool next =
        input.KeyDown(Key::Down) || input.KeyDown(Key::Right) || (input.KeyDown(Key::Tab) && !backTab);
    const bool previous = input.KeyDown(Key::Up) || input.KeyDown(Key::Left) || backTab;
    const bool press = input.KeyDown(Key::Enter) || input.KeyDown(Key::Space);
    // An arrow with a single button to go to moves nothing, and on the game-play screen it
    // steers the paddle: it leaves the ring as it is. Tab, Enter and Space always show it.
    const bool arrowOnly = !input.KeyDown(Key::Tab) && !press;
    if ((next || previous || press) && !(arrowOnly && order.size() == 1)) {
        if (!ringShown) layoutFrame = ~0ull;
        ringShown = true;
    }
    // Keys for both directions in one frame cancel out.
    if (next != previous) {
        const auto at =
            static_cast<std::ptrdiff_t>(std::find(order.begin(), order.end(), focused) - order.begin());
        const auto n = static_cast<std::ptrdiff_t>(order.size());
        // Wraps at both ends. With 3 buttons, next from 2 gives (2 + 1) % 3 = 0 and previous from
        // 0 gives (0 + 2) % 3 = 2; adding n - 1 keeps the sum from going negative. The block above
        // ensures that the focused button is in the order.
        SetFocus(order[static_cast<std::size_t>((at + (next ? 1 : n - 1)) % n)]);
    }
    if (press) {
        // Copied because a handler may disable the button, which clears the focus. The click is
        // recorded before it runs, so a handler that asks OpenerUnder finds this button.
        Button* b = focused;
        clicksThisFrame.push_back(b);
        b->Click();
        layoutFrame = ~0ull;
    }
}

const std::vector<UiNode>& EventSystem::Layout() {
    if (layoutFrame != Time::frameCount()) BuildLayout();
    return nodes;
}

// The result points into the node list and holds until the next rebuild. An image that blocks but
// has no button still stops the search, shielding what lies below.
const UiNode* EventSystem::Raycast(Vec2 screenPx) {
    const std::vector<UiNode>& layout = Layout();
    for (auto it = layout.rbegin(); it != layout.rend(); ++it) {
        if (it->blocks && it->draw.rect.Contains(screenPx)) return &*it;
    }
    return nullptr;
}

bool EventSystem::IsPointerOverGameObject(int fingerId) {
    const InputSystem* input = InputSystem::Find(Engine::Current());
    const Touch* touch = input ? input->FindTouch(fingerId) : nullptr;
    return touch != nullptr && Raycast(touch->position) != nullptr;
}

Button* EventSystem::FindClickableButton(std::string_view objectName, Vec2& centrePx) {
    BuildLayout();
    std::vector<const Button*>& seen = scratchButtons;
    seen.clear();
    for (std::size_t i = nodes.size(); i-- > 0;) {
        const UiNode& node = nodes[i];
        Button* b = node.button;
        if (b == nullptr || !node.clickable || b->gameObject->name != objectName) continue;
        // A button can have several nodes; it is tested once, at its top-most one.
        if (std::find(seen.begin(), seen.end(), b) != seen.end()) continue;
        seen.push_back(b);
        const RectTransform* rt = b->gameObject->GetComponent<RectTransform>();
        const Vec2 centre = rt ? rt->GetScreenRect().Centre() : node.draw.rect.Centre();
        // The layout was built in this same frame, so this call does not rebuild it and the node
        // reference stays valid.
        const UiNode* hit = Raycast(centre);
        // Comparing buttons, not nodes, lets a button's own label cover its centre. The output
        // centre is written only on success.
        if (hit != nullptr && hit->button == b) {
            centrePx = centre;
            return b;
        }
    }
    return nullptr;
}

void EventSystem::PreUpdate() {
    const InputSystem* input = InputSystem::Find(Engine::Current());
    clicksThisFrame.clear();
    if (input == nullptr) {
        for (auto& p : pressed) p.second->pressed = false;
        pressed.clear();
        return;
    }
    BuildLayout();
    // Clicks are gathered here and run after the touch loop, because a handler may change the
    // lists that the hit and the entry point into.
    clicks.clear();
    for (const Touch& t : input->Touches()) {
        auto entry = std::find_if(pressed.begin(), pressed.end(),
                                  [&](const auto& p) { return p.first == t.fingerId; });
        const UiNode* hit = Raycast(t.position);
        switch (t.phase) {
            case TouchPhase::Began:
                // A player using the pointer sees no ring until a key moves or presses the focus.
                ringShown = false;
                if (hit && hit->button && hit->clickable && entry == pressed.end()) {
                    pressed.emplace_back(t.fingerId, hit->button);
                    hit->button->pressed = true;
                }
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // Sliding off lifts the pressed look but keeps the entry, so sliding back on
                // presses the button again.
                if (entry != pressed.end()) entry->second->pressed = hit && hit->button == entry->second;
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (entry != pressed.end()) {
                    Button* b = entry->second;
                    b->pressed = false;
                    // A cancelled touch releases without a click, and so does a button that
                    // stopped being clickable while held.
                    if (t.phase == TouchPhase::Ended && hit && hit->button == b && hit->clickable)
                        clicks.push_back(b);
                    pressed.erase(entry);
                }
                break;
        }
    }
    // A finger that vanished without a release presses nothing any more.
    pressed.erase(std::remove_if(pressed.begin(), pressed.end(),
                                 [&](const auto& p) {
                                     if (input->FindTouch(p.first) != nullptr) return false;
                                     p.second->pressed = false;
                                     return true;
                                 }),
                  pressed.end());
    for (Button* b : clicks) {
        if (!b->IsActiveAndEnabled()) continue;  // an earlier click may have taken it away
        clicksThisFrame.push_back(b);
        b->Click();
    }
    if (!clicks.empty()) layoutFrame = ~0ull;
    // Runs last, so that a screen opened by a click gets its focus in the same frame.
    UpdateFocus(*input);
}
