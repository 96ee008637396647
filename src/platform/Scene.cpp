/*
 * Carries a scene's objects from creation to deletion. Components made during a build wait until
 * the outermost build ends, then wake and are enabled, which puts them on the start and update
 * lists the frame walks. Destruction marks and queues objects; a later pass runs their hooks and
 * frees them. Copies built ahead use the same creation code but stay in a store of their own until
 * taken. Hooks may create, disable or destroy in mid-pass, so the passes rely on swapped-out
 * batches, fixed counts and null slots.
 */
#include "platform/Scene.h"

#include <algorithm>
#include <utility>

#include "platform/Engine.h"
#include "platform/render/RenderList.h"
#include "platform/render/Renderer.h"

Scene::Scene(Engine& owner, std::string sceneName) : engine(&owner), name(std::move(sceneName)) {}

// Hands out an emptied list with its old capacity. While it is out, a nested pass takes another or
// a fresh one, so no two levels share a batch.
template <class T>
std::vector<T> Scene::TakeBatch(std::vector<std::vector<T>>& kept) {
    if (kept.empty()) return {};
    std::vector<T> batch = std::move(kept.back());
    kept.pop_back();
    return batch;
}

template <class T>
void Scene::ReserveBatches(std::vector<std::vector<T>>& kept, std::size_t count) {
    if (kept.empty()) kept.emplace_back();
    for (auto& batch : kept) batch.reserve(count);
}

template <class T>
void Scene::GiveBatch(std::vector<std::vector<T>>& kept, std::vector<T> batch) {
    batch.clear();
    kept.push_back(std::move(batch));
}

Scene::~Scene() {
    // Copies built ahead never entered the scene: nothing of theirs woke.
    spares.clear();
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

// While a copy is built ahead the object goes to that copy's list, where `Find` does not see it.
// The list holds pointers, so the returned reference survives its growth.
GameObject& Scene::CreateObject(std::string objectName, GameObject* parent) {
    auto& list = spareBuild != nullptr ? spareBuild->objects : objects;
    list.push_back(std::make_unique<GameObject>(*this, std::move(objectName)));
    GameObject& o = *list.back();
    if (parent != nullptr) {
        o.parent = parent;
        parent->children.push_back(&o);
        ++parent->childrenVersion;
        o.activeInHierarchy = parent->activeInHierarchy;
    }
    return o;
}

// The build scope opens before a spare is taken, so a spare's components queue for Awake like
// freshly built ones and wake when the scope closes. A recipe being built ahead takes no spares,
// as that would put their objects into the live scene.
GameObject& Scene::Instantiate(const Template& t, GameObject* parent) {
    SceneBuild build(*this);
    if (spareBuild == nullptr) {
        if (GameObject* taken = TakeSpare(t, parent)) return *taken;
    }
    GameObject& root = CreateObject(t.name, parent);
    if (t.recipe) t.recipe(root);
    return root;
}

// Sets are matched by the template's address, not its name or content, so a template must stay
// where it is while copies of it wait.
const Scene::SpareSet* Scene::SparesOf(const Template& t) const {
    for (const SpareSet& set : spares) {
        if (set.of == &t) return &set;
    }
    return nullptr;
}

Scene::SpareSet* Scene::SparesOf(const Template& t) {
    return const_cast<SpareSet*>(std::as_const(*this).SparesOf(t));
}

void Scene::MarkInactive(GameObject& o) {
    o.activeInHierarchy = false;
    for (GameObject* child : o.children) MarkInactive(*child);
}

int Scene::Prepared(const Template& t) const {
    const SpareSet* set = SparesOf(t);
    return set != nullptr ? static_cast<int>(set->ready.size()) : 0;
}

std::size_t Scene::PreparedObjects() const {
    std::size_t n = 0;
    for (const SpareSet& set : spares) {
        for (const Spare& spare : set.ready) n += spare.objects.size();
    }
    return n;
}

// `count` is a total, not an addition: with 3 waiting, a count of 5 builds 2 more and a count of 2
// builds none.
void Scene::Prepare(const Template& t, int count) {
    if (spareBuild != nullptr) return;  // not from inside a recipe being built ahead
    SpareSet* set = SparesOf(t);
    if (set == nullptr) {
        spares.push_back(SpareSet{&t, {}});
        set = &spares.back();
    }
    if (count <= static_cast<int>(set->ready.size())) return;
    set->ready.reserve(static_cast<std::size_t>(count));
    std::size_t componentCount = 0;
    while (static_cast<int>(set->ready.size()) < count) {
        Spare spare;
        // From here `CreateObject` and `ComponentAttached` write into `spare`; the pointer must be
        // reset before that local is moved away and ends.
        spareBuild = &spare;
        GameObject& root = CreateObject(t.name, nullptr);
        if (t.recipe) t.recipe(root);
        spareBuild = nullptr;
        componentCount = std::max(componentCount, spare.components.size());
        for (Component* c : spare.components) c->MadeAhead();
        set->ready.push_back(std::move(spare));
    }
    // Room for taking every waiting copy: the scene's objects, the awakening and the
    // starts and updates that follow.
    const std::size_t waiting = PreparedObjects();
    std::size_t waitingComponents = 0;
    for (const SpareSet& s : spares) {
        for (const Spare& sp : s.ready) waitingComponents += sp.components.size();
    }
    objects.reserve(objects.size() + waiting);
    // The lists that trade places with the kept batches: each of them holds a whole copy.
    destroyQueue.reserve(waiting);
    ReserveBatches(destroyBatches, waiting);
    awaitingAwake.reserve(awaitingAwake.size() + componentCount);
    ReserveBatches(awakeBatches, componentCount);
    pendingStarts.reserve(pendingStarts.size() + waitingComponents);
    updateList.reserve(updateList.size() + waitingComponents);
    // Room in the drawing list for every waiting renderer (none is listed before it wakes).
    std::size_t renderers = 0;
    for (const SpareSet& s : spares) {
        for (const Spare& sp : s.ready) {
            for (Component* c : sp.components) renderers += dynamic_cast<Renderer*>(c) != nullptr ? 1 : 0;
        }
    }
    GetSystem<RenderList>().Reserve(renderers);
}

// Takes the newest copy first. Only the owning pointers move, so the component list and the parent
// links made while building stay valid.
GameObject* Scene::TakeSpare(const Template& t, GameObject* parent) {
    SpareSet* set = SparesOf(t);
    if (set == nullptr || set->ready.empty()) return nullptr;
    Spare spare = std::move(set->ready.back());
    set->ready.pop_back();
    GameObject* root = spare.objects.front().get();
    for (auto& o : spare.objects) objects.push_back(std::move(o));
    if (parent != nullptr) {
        root->parent = parent;
        parent->children.push_back(root);
        ++parent->childrenVersion;
        // Built under an inactive parent, nothing of the copy would be active in the
        // hierarchy; none of its components is awake yet, so no hook runs.
        if (!parent->activeInHierarchy) MarkInactive(*root);
    }
    for (Component* c : spare.components) c->Remade();
    for (Component* c : spare.components) ComponentAttached(*c);
    return root;
}

// Queues a parent before its children. An object already marked ends the walk, so none is queued
// twice.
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
    // An inner build leaves its components to the outer one. Once the depth is zero, a build
    // opened by a hook is outermost again: its components wake at once, before the rest of this
    // batch.
    if (--buildDepth > 0) return;
    // Awake every component made during the build, then enable those that are active. A hook
    // may build again, so the batch is taken out of the list; its storage is kept for the next.
    std::vector<Component*> batch = TakeBatch(awakeBatches);
    batch.swap(awaitingAwake);
    for (Component* c : batch) {
        c->awoken = true;
        c->Awake();
    }
    // Enabling in a second pass lets these OnEnable hooks find the whole batch awake. The state is
    // read anew because an Awake may have destroyed or disabled a component.
    for (Component* c : batch) {
        if (!c->destroyed && c->IsActiveAndEnabled()) ComponentEnabled(*c);
    }
    GiveBatch(awakeBatches, std::move(batch));
}

// A copy being built ahead outranks an open build: its components are only recorded. With neither
// under way, Awake and OnEnable run before this returns.
void Scene::ComponentAttached(Component& c) {
    if (spareBuild != nullptr) {
        spareBuild->components.push_back(&c);
        return;
    }
    if (buildDepth > 0) {
        awaitingAwake.push_back(&c);
        return;
    }
    c.awoken = true;
    c.Awake();
    if (c.IsActiveAndEnabled()) ComponentEnabled(c);
}

// Flags and list places are set before the hook, so an OnEnable that disables its own component
// can be undone by `ComponentDisabled`. `pendingStart` keeps one switched off and on from being
// queued twice.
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
        // Nulled, not erased: this may run in the middle of `RunUpdates`, whose index and the
        // other components' `updateSlot` values must keep their meaning.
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
        // A component disabled before its turn loses its place here; as `started` stays false, the
        // next enabling queues it again.
        if (c->destroyed || c->started || !c->onEnableCalled) continue;
        c->started = true;
        c->Start();
    }
    pendingStarts.erase(pendingStarts.begin(), pendingStarts.begin() + static_cast<std::ptrdiff_t>(count));
}

// Goes by index up to the size at the start, since an Update may append and so move the storage;
// components added meanwhile wait for the next run.
void Scene::RunUpdates() {
    const std::size_t count = updateList.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = updateList[i];
        if (c != nullptr && c->started) c->Update();
    }
    if (updateListHasHoles) CompactUpdateList();
}

// Closes the holes in place and keeps the order: [A, null, C] becomes [A, C], and C's slot goes
// from 2 to 1.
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
    // Objects that hooks destroy meanwhile land in the swapped-in empty queue and get a round of
    // their own before this returns.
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
        // Both lists hold bare pointers to components about to be freed; the nulls put in their
        // place are stepped over by `RunPendingStarts` and `CompactUpdateList`.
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
        // Flagging first lets one pass remove them all and keep the rest in order. After the erase
        // `batch` holds dangling pointers, which `GiveBatch` clears unread.
        for (GameObject* o : batch) o->reaped = true;
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [](const std::unique_ptr<GameObject>& o) { return o->reaped; }),
                      objects.end());
        GiveBatch(destroyBatches, std::move(batch));
    }
    if (updateListHasHoles) CompactUpdateList();
}
