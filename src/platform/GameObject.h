#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

class Scene;

/// A scene object: name, tag, own active flag, parent and children, a transform (local
/// position, rotation about z in degrees, local scale) and the components that hang on it.
/// Objects are created and destroyed through their `Scene`, which owns them.
class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag;
    /// Draw order and collision layer are read by the drawing and physics layers.
    int layer = 0;

    Scene& GetScene() const { return *scene; }

    // --- activation -------------------------------------------------------------------
    bool ActiveSelf() const { return activeSelf; }
    /// True when this object and all its parents are active.
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    /// Activates or deactivates the object; enables or disables the components of the
    /// subtree whose activity in the hierarchy changes, parents first.
    void SetActive(bool on);
    bool IsDestroyed() const { return pendingDestroy; }

    // --- hierarchy --------------------------------------------------------------------
    GameObject* Parent() const { return parent; }
    const std::vector<GameObject*>& Children() const { return children; }
    /// Moves the object under `newParent` (null: the scene root). With `keepWorld` the world
    /// position and scale stay as they were; otherwise the local values do.
    void SetParent(GameObject* newParent, bool keepWorld = true);
    /// Moves the object to the end of its parent's children, where it is drawn over its
    /// siblings.
    void SetAsLastSibling();
    /// Makes room for `count` more children, so adding them later does not grow the list.
    void ReserveChildren(std::size_t count) { children.reserve(children.size() + count); }
    /// The first direct child named `childName`, or null.
    GameObject* FindChild(std::string_view childName) const;
    /// The first object of the subtree (this one included) named `objectName`, or null.
    GameObject* FindInSubtree(std::string_view objectName);

    // --- transform --------------------------------------------------------------------
    Vec3 LocalPosition() const { return localPosition; }
    void SetLocalPosition(Vec3 p);
    /// Rotation about z in degrees, relative to the parent.
    float LocalRotation() const { return localRotation; }
    void SetLocalRotation(float degrees);
    Vec3 LocalScale() const { return localScale; }
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float Rotation() const;
    /// The world scale (product of the local scales up the hierarchy, rotation ignored).
    Vec3 LossyScale() const;
    /// A point in this object's local space turned into world space.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    /// Grows on every change of this object's own transform; lets layers that mirror the
    /// transform (physics, drawing) notice changes made by code.
    unsigned TransformVersion() const { return transformVersion; }

    // --- components -------------------------------------------------------------------
    /// Creates a component on this object. Its Awake runs at once (deferred to the end of the
    /// build when inside a `SceneBuild`), and OnEnable follows when the object is active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }

    /// The first component of type T in the subtree, depth first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (GameObject* child : children) {
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }

    /// Every component of type T in the subtree, depth first, this object first.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectComponents<T>(out, includeInactive);
        return out;
    }

    /// The same into `out` (emptied first), whose storage is reused.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        CollectComponents<T>(out, includeInactive);
    }

    /// The first component of type T on this object or one of its parents.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o != nullptr; o = o->parent) {
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    /// Calls the value operation `operation` on every component of this object that has one.
    void SendValue(std::string_view operation, float value);
    /// Calls the operation `operation` on every component of this object that has one.
    void SendMessage(std::string_view operation);

private:
    friend class Scene;
    friend class Component;

    template <class T>
    void CollectComponents(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy) return;
        for (const auto& c : components) {
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (GameObject* child : children) child->CollectComponents<T>(out, includeInactive);
    }

    void AttachComponent(std::unique_ptr<Component> c);
    void UpdateHierarchyActive(bool parentActive);
    void Touch() { ++transformVersion; }

    Scene* scene;
    GameObject* parent = nullptr;
    std::vector<GameObject*> children;
    unsigned childrenVersion = 0;  // changes whenever `children` does, so a walk can tell
    std::vector<std::unique_ptr<Component>> components;

    Vec3 localPosition;
    float localRotation = 0.0f;
    Vec3 localScale{1.0f, 1.0f, 1.0f};
    unsigned transformVersion = 0;

    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool pendingDestroy = false;
    bool reaped = false;  // its destroy hooks ran; deleted at once
};
