#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Routine.h"

class GameObject;
class Scene;
class Collider2D;
struct Collision2D;

/// A behaviour attached to a scene object. The engine calls its hooks in this order:
/// `Awake` once when created (even on an inactive object), `OnEnable` each time it becomes
/// active in the hierarchy and enabled, `Start` once before its first `Update` (never inside
/// the call that created or activated it), `Update` every frame, `OnDisable` each time it
/// stops being active, `OnDestroy` once before it is deleted.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject* gameObject = nullptr;

    bool Enabled() const { return enabled; }
    /// Enables or disables this component alone; calls OnEnable/OnDisable when that changes
    /// whether it is active and enabled.
    void SetEnabled(bool on);
    /// True when enabled and its object is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// A copy built ahead (`Scene::Prepare`) is taken into play: a component that numbers
    /// itself when it is made (its place in the drawing order) takes its number again, so it
    /// stands where one made at this moment would.
    virtual void Remade() {}
    /// A copy has just been built ahead (`Scene::Prepare`), its recipe run: a component may
    /// make now the room it will need in play.
    virtual void MadeAhead() {}

    /// Contact reports, delivered after the physics step that found them.
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionStay2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}

    /// Starts a routine under an operation name; it runs at once up to its first wait.
    /// Several routines may run under one name.
    void StartRoutine(std::string_view name, Routine routine);
    /// Stops every running routine of this component started under `name`.
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    /// How many routines of this component are running under `name`.
    int RunningRoutines(std::string_view name) const;

    /// Calls the operation named `operation` after `seconds` of game time, never in the frame
    /// that asked. Not cancelled when the object is deactivated; dropped when the component is
    /// destroyed. A name this component does not define is refused: the trace gets an `error`
    /// and a debug build says so on stderr.
    void Invoke(std::string_view operation, float seconds);
    /// Calls the named operation now; false when this component has no operation of that name.
    bool CallOperation(std::string_view operation);
    /// Delivers a value to the named value operation; false when there is none of that name.
    bool CallValueOperation(std::string_view operation, float value);

    bool Started() const { return started; }
    /// True once this component or its object has been destroyed, also while the object waits
    /// for the end of the frame to be deleted.
    bool Destroyed() const;

protected:
    /// Makes an operation callable by name (delayed calls, messages).
    template <class T>
    void DefineOperation(std::string name, void (T::*op)()) {
        T* self = static_cast<T*>(this);
        operations.push_back({std::move(name), [self, op] { (self->*op)(); }, nullptr});
    }
    /// Makes an operation with one number callable by name (value tweens).
    template <class T>
    void DefineValueOperation(std::string name, void (T::*op)(float)) {
        T* self = static_cast<T*>(this);
        operations.push_back({std::move(name), nullptr, [self, op](float v) { (self->*op)(v); }});
    }

private:
    friend class GameObject;
    friend class Scene;

    struct Operation {
        std::string name;
        std::function<void()> call;
        std::function<void(float)> valueCall;
    };
    std::vector<Operation> operations;

    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool onEnableCalled = false;  // OnEnable ran and OnDisable has not yet
    bool pendingStart = false;
    bool destroyed = false;
    int updateSlot = -1;  // index in the scene's update list, -1 when not in it
};
