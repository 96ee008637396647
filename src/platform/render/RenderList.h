#pragma once

#include <vector>

#include "platform/EngineSystem.h"

class Renderer;
class Scene;

/// The enabled world renderers of one scene.
class RenderList final : public EngineSystem {
public:
    explicit RenderList(Scene& scene);

    void Add(Renderer& r);
    void Remove(Renderer& r);
    /// Room for `count` more renderers, so that adding them later does not allocate.
    void Reserve(std::size_t count);
    /// The renderers in drawing order (sorting order, layer, creation).
    const std::vector<Renderer*>& InDrawingOrder();
    std::size_t Size() const { return items.size(); }

private:
    std::vector<Renderer*> items;
    std::vector<Renderer*> sorted;
    bool changed = true;  // renderers came or went since the last sort
};
