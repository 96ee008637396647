#include "platform/render/RenderList.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/render/Renderer.h"

RenderList::RenderList(Scene& /*scene*/) {}

void RenderList::Add(Renderer& r) {
    if (std::find(items.begin(), items.end(), &r) == items.end()) items.push_back(&r);
}

void RenderList::Remove(Renderer& r) {
    auto it = std::find(items.begin(), items.end(), &r);
    if (it == items.end()) return;
    *it = items.back();
    items.pop_back();
}

const std::vector<Renderer*>& RenderList::InDrawingOrder() {
    sorted = items;
    std::sort(sorted.begin(), sorted.end(), [](const Renderer* a, const Renderer* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        if (a->gameObject->layer != b->gameObject->layer) return a->gameObject->layer < b->gameObject->layer;
        return a->CreationOrder() < b->CreationOrder();
    });
    return sorted;
}
