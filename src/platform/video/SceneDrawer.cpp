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
    if (camera != nullptr && &camera->gameObject->GetScene() != &scene) camera = nullptr;
    painter.Clear(camera ? camera->backgroundColor : kNoCameraBackground);
    if (camera != nullptr) {
        if (RenderList* list = scene.FindSystem<RenderList>()) {
            const WorldView view = camera->View();
            for (Renderer* r : list->InDrawingOrder()) r->Render(view, painter);
        }
    }
    if (EventSystem* ui = scene.FindSystem<EventSystem>()) {
        for (const UiNode& node : ui->BuildLayout()) node.graphic->Draw(node.draw, painter);
    }
}
