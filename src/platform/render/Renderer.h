#pragma once

#include <cstdint>

#include "platform/Component.h"

class Painter;
struct WorldView;

/// A component drawn in the world by the main camera while it is active and enabled. The
/// world is drawn in order of `sortingOrder`, then of the object's `layer`, then of creation.
class Renderer : public Component {
public:
    int sortingOrder = 0;

    /// Draws it; called by the video with the main camera's view.
    virtual void Render(const WorldView& view, Painter& painter) = 0;
    std::uint64_t CreationOrder() const { return creationOrder; }

    // Subclasses that override these call them first.
    void OnEnable() override;
    void Remade() override;
    void OnDisable() override;

protected:
    Renderer();

private:
    std::uint64_t creationOrder;
};
