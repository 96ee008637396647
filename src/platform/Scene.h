#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/GameObject.h"
#include "platform/Template.h"

class Engine;

/// The objects of one loaded scene, their per-frame bookkeeping and the systems that belong to
/// the scene (its physics world). Owned by the `Engine`.
class Scene {
public:
    Scene(Engine& engine, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    /// Disables and destroys every object that is left.
    ~Scene();

    const std::string& Name() const { return name; }
    Engine& GetEngine() const { return *engine; }

    /// Creates an object under `parent` (null: at the root), active, at the local origin.
    GameObject& CreateObject(std::string objectName, GameObject* parent = nullptr);
    /// Copies a template into the scene: a fresh root named after the template, filled by its
    /// recipe, placed under `parent`. Awake and OnEnable of its components run after the
    /// whole tree is built.
    GameObject& Instantiate(const Template& t, GameObject* parent = nullptr);
    /// Builds copies of `t` ahead, out of play, until `count` wait: each recipe runs now into
    /// objects that belong to no scene list yet, while Awake and all that follows wait until
    /// `Instantiate` takes the copy. A taken copy is then exactly the copy a fresh build at
    /// that moment would make (the recipe depends on nothing but the template, which holds for
    /// every template a scene prepares), so play goes on as before, without building.
    void Prepare(const Template& t, int count);
    /// Copies of `t` built ahead and not yet taken.
    int Prepared(const Template& t) const;
    /// Objects of every copy built ahead and not yet taken.
    std::size_t PreparedObjects() const;

    /// Marks the object and its subtree for destruction at the end of the frame.
    void Destroy(GameObject& object);

    /// The first object in the scene named `objectName`, active or not.
    GameObject* Find(std::string_view objectName) const;
    /// Every object in creation order.
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects; }

    /// Every component of type T in the scene, active or not, in creation order.
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = true) const {
        std::vector<T*> out;
        for (const auto& o : objects) {
            if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            for (const auto& c : o->Components()) {
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            }
        }
        return out;
    }

    /// A system of the scene, created on first use (for example its physics world).
    template <class T>
    T& GetSystem() {
        auto it = systemIndex.find(std::type_index(typeid(T)));
        if (it != systemIndex.end()) return static_cast<T&>(*it->second);
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        systemIndex.emplace(std::type_index(typeid(T)), owned.get());
        systems.push_back(std::move(owned));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        auto it = systemIndex.find(std::type_index(typeid(T)));
        return it == systemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }
    const std::vector<std::unique_ptr<EngineSystem>>& Systems() const { return systems; }

    /// Groups object creation: components created inside get Awake, then OnEnable, only when
    /// the outermost build ends, so a recipe can wire references before anything runs.
    void BeginBuild() { ++buildDepth; }
    void EndBuild();

    // --- called by the engine's frame ---------------------------------------------------
    void RunPendingStarts();
    void RunUpdates();
    void DestroyPending();
    std::size_t UpdateListSize() const { return updateList.size(); }

private:
    friend class GameObject;
    friend class Component;

    /// A copy built ahead: its objects in creation order (the root first) and its components
    /// in the order they were attached.
    struct Spare {
        std::vector<std::unique_ptr<GameObject>> objects;
        std::vector<Component*> components;
    };
    struct SpareSet {
        const Template* of = nullptr;
        std::vector<Spare> ready;
    };
    SpareSet* SparesOf(const Template& t);
    const SpareSet* SparesOf(const Template& t) const;
    /// Takes a prepared copy of `t` into the scene under `parent`, as `CreateObject` and the
    /// recipe would have put it there; null when none waits.
    GameObject* TakeSpare(const Template& t, GameObject* parent);
    static void MarkInactive(GameObject& o);

    void ComponentAttached(Component& c);
    void ComponentEnabled(Component& c);
    void ComponentDisabled(Component& c);
    void DestroyNow(GameObject& object);
    void CompactUpdateList();

    Engine* engine;
    std::string name;
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<Component*> updateList;  // enabled components; null where one was disabled
    bool updateListHasHoles = false;
    std::vector<Component*> pendingStarts;
    std::vector<Component*> awaitingAwake;
    std::vector<GameObject*> destroyQueue;
    // Emptied lists whose storage the next build's awakening and the next destruction reuse
    // (one per level of nesting).
    std::vector<std::vector<Component*>> awakeBatches;
    std::vector<std::vector<GameObject*>> destroyBatches;
    template <class T>
    static std::vector<T> TakeBatch(std::vector<std::vector<T>>& kept);
    template <class T>
    static void ReserveBatches(std::vector<std::vector<T>>& kept, std::size_t count);
    template <class T>
    static void GiveBatch(std::vector<std::vector<T>>& kept, std::vector<T> batch);
    std::vector<std::unique_ptr<EngineSystem>> systems;
    std::unordered_map<std::type_index, EngineSystem*> systemIndex;
    int buildDepth = 0;
    std::vector<SpareSet> spares;
    Spare* spareBuild = nullptr;  // the copy being built ahead, which takes what is created
};

/// Scoped `Scene::BeginBuild` / `EndBuild`.
class SceneBuild {
public:
    explicit SceneBuild(Scene& s) : scene(s) { scene.BeginBuild(); }
    ~SceneBuild() { scene.EndBuild(); }
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

private:
    Scene& scene;
};
