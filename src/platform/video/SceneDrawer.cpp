/*
 * Draws one frame of a scene from back to front: background colour, canvases behind the world, the
 * world's renderers, then the other canvases. The UI is laid out once and the node list is split
 * at BehindWorldCount, so both UI passes walk the same list.
 */
#include "platform/video/SceneDrawer.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Painter.h"
#include "platform/render/RenderList.h"
#include "platform/render/Renderer.h"
#include "platform/ui/EventSystem.h"

namespace {
constexpr Color kNoCameraBackground = Color::Rgb8(30, 30, 36);
}

void SceneDrawer::Draw(Scene& scene, Painter& painter) {
    Camera* camera = Camera::main;
    // The main camera may belong to another scene; it is then ignored, so the world is skipped and
    // the default background used, while the UI is still drawn.
    if (camera != nullptr && &camera->gameObject->GetScene() != &scene) camera = nullptr;
    painter.Clear(camera ? camera->backgroundColor : kNoCameraBackground);
    EventSystem* ui = scene.FindSystem<EventSystem>();
    const std::vector<UiNode>* nodes = ui != nullptr ? &ui->BuildLayout() : nullptr;
    const std::size_t behind = ui != nullptr ? ui->BehindWorldCount() : 0;
    // Canvases with a negative sorting order are backgrounds, drawn before the world.
    for (std::size_t i = 0; i < behind; ++i) (*nodes)[i].graphic->Draw((*nodes)[i].draw, painter);
    if (camera != nullptr) {
        if (RenderList* list = scene.FindSystem<RenderList>()) {
            const WorldView view = camera->View();
            for (Renderer* r : list->InDrawingOrder()) r->Render(view, painter);
        }
    }
    if (nodes != nullptr) {
        for (std::size_t i = behind; i < nodes->size(); ++i)
            (*nodes)[i].graphic->Draw((*nodes)[i].draw, painter);
    }
}
