/*
 * Keeps a scene's renderers in items, unordered and without duplicates, and copies them into
 * sorted when the drawing order is asked for. Add and Remove leave sorted alone and set changed,
 * so many of them between two frames cost one sort. The vector handed out is the list's own, and a
 * later call may reorder it.
 */
#include "platform/render/RenderList.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/render/Renderer.h"

RenderList::RenderList(Scene& /*scene*/) {}

void RenderList::Add(Renderer& r) {
    if (std::find(items.begin(), items.end(), &r) == items.end()) items.push_back(&r);
    changed = true;
}

void RenderList::Remove(Renderer& r) {
    auto it = std::find(items.begin(), items.end(), &r);
    if (it == items.end()) return;
    *it = items.back();
    items.pop_back();
    changed = true;
}

void RenderList::Reserve(std::size_t count) {
    items.reserve(items.size() + count);
    sorted.reserve(items.capacity());
}

const std::vector<Renderer*>& RenderList::InDrawingOrder() {
    const auto before = [](const Renderer* a, const Renderer* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        if (a->gameObject->layer != b->gameObject->layer) return a->gameObject->layer < b->gameObject->layer;
        // Creation numbers differ, so ties end here and std::sort, which is not stable, still
        // gives one fixed order.
        return a->CreationOrder() < b->CreationOrder();
    };
    // The order rarely changes between frames: sort again only when it did.
    if (changed) {
        sorted = items;
        changed = false;
    } else if (std::is_sorted(sorted.begin(), sorted.end(), before)) {
        return sorted;
    }
    std::sort(sorted.begin(), sorted.end(), before);
    return sorted;
}
