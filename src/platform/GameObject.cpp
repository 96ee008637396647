/*
 * Keeps the links between scene objects, their active state and their transforms. World position,
 * rotation and scale are not stored: each query walks up the parents from the local values. The
 * active state is stored, and UpdateHierarchyActive pushes a change down the subtree, telling the
 * scene of the components concerned. Those hooks may come back into the same object, so its walks
 * go by index and check whether the state or the list changed under them.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/Scene.h"

namespace {
Vec2 Rotate(Vec2 v, float degrees) {
    const float r = degrees * kPi / 180.0f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

GameObject::GameObject(Scene& owner, std::string objectName) : name(std::move(objectName)), scene(&owner) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool on) {
    if (activeSelf == on) return;
    activeSelf = on;
    const bool parentActive = parent == nullptr || parent->activeInHierarchy;
    UpdateHierarchyActive(parentActive);
}

// An object whose state does not change ends the walk, so switching on a child under an inactive
// parent sets its flag and tells no component. An object marked for destruction counts as inactive
// whatever its flags say.
void GameObject::UpdateHierarchyActive(bool parentActive) {
    const bool now = parentActive && activeSelf && !pendingDestroy;
    if (now == activeInHierarchy) return;
    // Stored before any hook runs, so that a nested call compares against the new state and the
    // check in the loop can see a flip.
    activeInHierarchy = now;
    // Parents first: this object's components, then the children's. Indexes, because a hook
    // may add components or children.
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (!c.awoken || !c.enabled) continue;
        if (now) {
            scene->ComponentEnabled(c);
        } else {
            scene->ComponentDisabled(c);
        }
        if (activeInHierarchy != now) return;  // a hook flipped this object again; it has done the rest
    }
    // A child's hook may add, remove or move children of this object while they are walked.
    // When the list changes under the walk, the walk starts over: children already in the new
    // state return at once, so none is told twice and none is skipped.
    for (std::size_t i = 0; i < children.size(); ++i) {
        const unsigned version = childrenVersion;
        children[i]->UpdateHierarchyActive(activeInHierarchy);
        // The wrapped value becomes 0 at the loop's ++i, which starts again at the first child.
        if (childrenVersion != version) i = static_cast<std::size_t>(-1);
    }
}

void GameObject::SetAsLastSibling() {
    if (parent == nullptr) return;
    auto& sib = parent->children;
    auto it = std::find(sib.begin(), sib.end(), this);
    if (it != sib.end()) std::rotate(it, it + 1, sib.end());
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent) return;
    // Climbing from the new parent meets this object if the parent lies in its subtree; linking
    // them would make a ring that the walks up the parents never leave.
    for (GameObject* p = newParent; p != nullptr; p = p->parent) {
        assert(p != this && "an object cannot become a child of its own subtree");
        if (p == this) return;
    }
    // Read before the links change, since all three are worked out through the old parent.
    const Vec3 worldPos = Position();
    const Vec3 worldScale = LossyScale();
    const float worldRot = Rotation();
    if (parent != nullptr) {
        auto& sib = parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        ++parent->childrenVersion;
    }
    parent = newParent;
    if (parent != nullptr) {
        parent->children.push_back(this);
        ++parent->childrenVersion;
    }
    if (keepWorld) {
        const Vec3 ps = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-9f ? a / b : a; };
        // A world scale of 2 under a parent scale of 4 becomes 0.5 locally. Where the parent's
        // scale is near zero, the world scale is taken over undivided.
        localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        localRotation = worldRot - (parent ? parent->Rotation() : 0.0f);
        localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
    }
    Touch();
    UpdateHierarchyActive(parent == nullptr || parent->activeInHierarchy);
}

GameObject* GameObject::FindChild(std::string_view childName) const {
    for (GameObject* c : children) {
        if (c->name == childName) return c;
    }
    return nullptr;
}

GameObject* GameObject::FindInSubtree(std::string_view objectName) {
    if (name == objectName) return this;
    for (GameObject* c : children) {
        if (GameObject* found = c->FindInSubtree(objectName)) return found;
    }
    return nullptr;
}

void GameObject::SetLocalPosition(Vec3 p) {
    localPosition = p;
    Touch();
}

void GameObject::SetLocalRotation(float degrees) {
    localRotation = degrees;
    Touch();
}

void GameObject::SetLocalScale(Vec3 s) {
    localScale = s;
    Touch();
}

Vec3 GameObject::Position() const {
    return parent ? parent->TransformPoint(localPosition) : localPosition;
}

void GameObject::SetPosition(Vec3 world) {
    localPosition = parent ? parent->InverseTransformPoint(world) : world;
    Touch();
}

float GameObject::Rotation() const {
    return parent ? parent->Rotation() + localRotation : localRotation;
}

Vec3 GameObject::LossyScale() const {
    return parent ? parent->LossyScale().Scaled(localScale) : localScale;
}

// Scales, rotates, then moves, one parent at a time. With scale 2, rotation 90 and position (5, 0,
// 0), the local point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
Vec3 GameObject::TransformPoint(Vec3 local) const {
    const Vec3 scaled = local.Scaled(localScale);
    const Vec2 rotated = Rotate(scaled.XY(), localRotation);
    const Vec3 inParent{rotated.x + localPosition.x, rotated.y + localPosition.y, scaled.z + localPosition.z};
    return parent ? parent->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint from the root down, with the steps in reverse order. An axis scaled to
// near zero has no inverse and yields 0.
Vec3 GameObject::InverseTransformPoint(Vec3 world) const {
    const Vec3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    const Vec2 moved{inParent.x - localPosition.x, inParent.y - localPosition.y};
    const Vec2 unrotated = Rotate(moved, -localRotation);
    auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-9f ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, localScale.x), safeDiv(unrotated.y, localScale.y),
            safeDiv(inParent.z - localPosition.z, localScale.z)};
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->gameObject = this;
    // Refers to the component itself, so it holds after the pointer moves into the list. The scene
    // is told last, when the component is linked and listed.
    Component& ref = *c;
    components.push_back(std::move(c));
    scene->ComponentAttached(ref);
}

void GameObject::SendValue(std::string_view operation, float value) {
    for (std::size_t i = 0; i < components.size(); ++i) components[i]->CallValueOperation(operation, value);
}

void GameObject::SendMessage(std::string_view operation) {
    for (std::size_t i = 0; i < components.size(); ++i) components[i]->CallOperation(operation);
}
