#include "platform/Scene.h"

#include <algorithm>

#include "platform/Engine.h"

Scene::Scene(Engine& owner, std::string sceneName) : engine(&owner), name(std::move(sceneName)) {}

template <class T>
std::vector<T> Scene::TakeBatch(std::vector<std::vector<T>>& kept) {
    if (kept.empty()) return {};
    std::vector<T> batch = std::move(kept.back());
    kept.pop_back();
    return batch;
}

template <class T>
void Scene::GiveBatch(std::vector<std::vector<T>>& kept, std::vector<T> batch) {
    batch.clear();
    kept.push_back(std::move(batch));
}

Scene::~Scene() {
    // Disable what is active, then destroy every object, children before parents.
    for (auto& o : objects) {
        if (o->parent == nullptr && o->activeSelf) o->SetActive(false);
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        for (auto& c : (*it)->components) {
            if (c->destroyed) continue;
            c->destroyed = true;
            c->OnDestroy();
            engine->ForgetComponent(*c);
        }
    }
    // Systems may hold pointers into objects (bodies); they go after the objects' hooks ran.
    systems.clear();
    objects.clear();
}

GameObject& Scene::CreateObject(std::string objectName, GameObject* parent) {
    objects.push_back(std::make_unique<GameObject>(*this, std::move(objectName)));
    GameObject& o = *objects.back();
    if (parent != nullptr) {
        o.parent = parent;
        parent->children.push_back(&o);
        ++parent->childrenVersion;
        o.activeInHierarchy = parent->activeInHierarchy;
    }
    return o;
}

GameObject& Scene::Instantiate(const Template& t, GameObject* parent) {
    SceneBuild build(*this);
    GameObject& root = CreateObject(t.name, parent);
    if (t.recipe) t.recipe(root);
    return root;
}

void Scene::Destroy(GameObject& object) {
    if (object.pendingDestroy) return;
    object.pendingDestroy = true;
    destroyQueue.push_back(&object);
    for (GameObject* c : object.children) Destroy(*c);
}

GameObject* Scene::Find(std::string_view objectName) const {
    for (const auto& o : objects) {
        if (!o->pendingDestroy && o->name == objectName) return o.get();
    }
    return nullptr;
}

void Scene::EndBuild() {
    if (--buildDepth > 0) return;
    // Awake every component made during the build, then enable those that are active. A hook
    // may build again, so the batch is taken out of the list; its storage is kept for the next.
    std::vector<Component*> batch = TakeBatch(awakeBatches);
    batch.swap(awaitingAwake);
    for (Component* c : batch) {
        c->awoken = true;
        c->Awake();
    }
    for (Component* c : batch) {
        if (!c->destroyed && c->IsActiveAndEnabled()) ComponentEnabled(*c);
    }
    GiveBatch(awakeBatches, std::move(batch));
}

void Scene::ComponentAttached(Component& c) {
    if (buildDepth > 0) {
        awaitingAwake.push_back(&c);
        return;
    }
    c.awoken = true;
    c.Awake();
    if (c.IsActiveAndEnabled()) ComponentEnabled(c);
}

void Scene::ComponentEnabled(Component& c) {
    if (c.onEnableCalled || c.destroyed) return;
    c.onEnableCalled = true;
    if (c.updateSlot < 0) {
        c.updateSlot = static_cast<int>(updateList.size());
        updateList.push_back(&c);
    }
    if (!c.started && !c.pendingStart) {
        c.pendingStart = true;
        pendingStarts.push_back(&c);
    }
    c.OnEnable();
}

void Scene::ComponentDisabled(Component& c) {
    if (!c.onEnableCalled) return;
    c.onEnableCalled = false;
    if (c.updateSlot >= 0) {
        updateList[static_cast<std::size_t>(c.updateSlot)] = nullptr;
        c.updateSlot = -1;
        updateListHasHoles = true;
    }
    // Routines belong to an active object: they end when it is deactivated.
    if (!c.gameObject->ActiveInHierarchy()) engine->StopAllRoutines(c);
    c.OnDisable();
}

void Scene::RunPendingStarts() {
    // Components enabled while starting get their start in the next frame.
    const std::size_t count = pendingStarts.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = pendingStarts[i];
        if (c == nullptr) continue;
        c->pendingStart = false;
        if (c->destroyed || c->started || !c->onEnableCalled) continue;
        c->started = true;
        c->Start();
    }
    pendingStarts.erase(pendingStarts.begin(), pendingStarts.begin() + static_cast<std::ptrdiff_t>(count));
}

void Scene::RunUpdates() {
    const std::size_t count = updateList.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = updateList[i];
        if (c != nullptr && c->started) c->Update();
    }
    if (updateListHasHoles) CompactUpdateList();
}

void Scene::CompactUpdateList() {
    std::size_t w = 0;
    for (std::size_t r = 0; r < updateList.size(); ++r) {
        Component* c = updateList[r];
        if (c == nullptr) continue;
        c->updateSlot = static_cast<int>(w);
        updateList[w++] = c;
    }
    updateList.resize(w);
    updateListHasHoles = false;
}

void Scene::DestroyPending() {
    while (!destroyQueue.empty()) {
        std::vector<GameObject*> batch = TakeBatch(destroyBatches);
        batch.swap(destroyQueue);
        // Take the subtrees out of play first, then run the destroy hooks, then delete.
        for (GameObject* o : batch) o->UpdateHierarchyActive(false);
        for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
            for (auto& c : (*it)->components) {
                if (c->destroyed) continue;
                c->destroyed = true;
                c->OnDestroy();
                engine->ForgetComponent(*c);
            }
        }
        for (GameObject* o : batch) {
            if (o->parent != nullptr && !o->parent->pendingDestroy) {
                auto& sib = o->parent->children;
                sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
                ++o->parent->childrenVersion;
            }
        }
        for (GameObject* o : batch) {
            for (auto& c : o->components) {
                if (c->pendingStart) {
                    auto& ps = pendingStarts;
                    std::replace(ps.begin(), ps.end(), c.get(), static_cast<Component*>(nullptr));
                }
                if (c->updateSlot >= 0) {
                    updateList[static_cast<std::size_t>(c->updateSlot)] = nullptr;
                    updateListHasHoles = true;
                }
            }
        }
        for (GameObject* o : batch) o->reaped = true;
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [](const std::unique_ptr<GameObject>& o) { return o->reaped; }),
                      objects.end());
        GiveBatch(destroyBatches, std::move(batch));
    }
    if (updateListHasHoles) CompactUpdateList();
}
