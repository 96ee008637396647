#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/video/Screen.h"

EventSystem::EventSystem(Scene& /*scene*/) {}

EventSystem& EventSystem::Current() {
    return Engine::Current().CurrentScene().GetSystem<EventSystem>();
}

void EventSystem::AddCanvas(Canvas& canvas) {
    if (std::find(canvases.begin(), canvases.end(), &canvas) == canvases.end()) canvases.push_back(&canvas);
    layoutFrame = ~0ull;
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
    canvases.erase(std::remove(canvases.begin(), canvases.end(), &canvas), canvases.end());
    layoutFrame = ~0ull;
}

void EventSystem::ForgetButton(Button& button) {
    pressed.erase(
        std::remove_if(pressed.begin(), pressed.end(), [&](const auto& p) { return p.second == &button; }),
        pressed.end());
    layoutFrame = ~0ull;
}

void EventSystem::Visit(GameObject& object, Walk walk) {
    if (!object.ActiveInHierarchy()) return;
    if (const auto* group = object.GetComponent<CanvasGroup>(); group && group->Enabled()) {
        walk.alpha *= group->alpha;
        walk.interactable = walk.interactable && group->interactable;
        walk.blocks = walk.blocks && group->blocksRaycasts;
    }
    Button* own = object.GetComponent<Button>();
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
    const UiFrame frame = walk.frame;
    for (std::size_t i = 0; i < object.Children().size(); ++i) {
        GameObject& child = *object.Children()[i];
        walk.frame = UiFrame::OfChild(frame, child);
        Visit(child, walk);
    }
}

const std::vector<UiNode>& EventSystem::BuildLayout() {
    nodes.clear();
    std::vector<Canvas*> roots;
    for (Canvas* c : canvases) {
        if (!c->IsActiveAndEnabled()) continue;
        const GameObject* parent = c->gameObject->Parent();
        if (parent != nullptr && parent->GetComponentInParent<Canvas>() != nullptr)
            continue;  // drawn with its parent
        roots.push_back(c);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->CreationOrder() < b->CreationOrder();
    });
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    behindWorldCount = 0;
    for (Canvas* c : roots) {
        Visit(*c->gameObject, {UiFrame::OfCanvas(w, h, c->ScaleFactor()), 1.0f, nullptr, true, true});
        if (c->sortingOrder < 0) behindWorldCount = nodes.size();
    }
    layoutFrame = Time::frameCount();
    return nodes;
}

const std::vector<UiNode>& EventSystem::Layout() {
    if (layoutFrame != Time::frameCount()) BuildLayout();
    return nodes;
}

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
    std::vector<const Button*> seen;
    for (std::size_t i = nodes.size(); i-- > 0;) {
        const UiNode& node = nodes[i];
        Button* b = node.button;
        if (b == nullptr || !node.clickable || b->gameObject->name != objectName) continue;
        if (std::find(seen.begin(), seen.end(), b) != seen.end()) continue;
        seen.push_back(b);
        const RectTransform* rt = b->gameObject->GetComponent<RectTransform>();
        const Vec2 centre = rt ? rt->GetScreenRect().Centre() : node.draw.rect.Centre();
        const UiNode* hit = Raycast(centre);
        if (hit != nullptr && hit->button == b) {
            centrePx = centre;
            return b;
        }
    }
    return nullptr;
}

void EventSystem::PreUpdate() {
    const InputSystem* input = InputSystem::Find(Engine::Current());
    if (input == nullptr) {
        for (auto& p : pressed) p.second->pressed = false;
        pressed.clear();
        return;
    }
    BuildLayout();
    std::vector<Button*> clicks;
    for (const Touch& t : input->Touches()) {
        auto entry = std::find_if(pressed.begin(), pressed.end(),
                                  [&](const auto& p) { return p.first == t.fingerId; });
        const UiNode* hit = Raycast(t.position);
        switch (t.phase) {
            case TouchPhase::Began:
                if (hit && hit->button && hit->clickable && entry == pressed.end()) {
                    pressed.emplace_back(t.fingerId, hit->button);
                    hit->button->pressed = true;
                }
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (entry != pressed.end()) entry->second->pressed = hit && hit->button == entry->second;
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (entry != pressed.end()) {
                    Button* b = entry->second;
                    b->pressed = false;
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
        if (b->IsActiveAndEnabled()) b->Click();  // an earlier click may have taken it away
    }
    if (!clicks.empty()) layoutFrame = ~0ull;
}
