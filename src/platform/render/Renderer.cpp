/*
 * Numbers renderers from one shared counter and lists them with their scene while enabled; Remade
 * takes a fresh number, which moves the renderer behind its equals.
 */
#include "platform/render/Renderer.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/render/RenderList.h"

namespace {
std::uint64_t nextCreationOrder = 0;
}

Renderer::Renderer() : creationOrder(nextCreationOrder++) {}

void Renderer::Remade() {
    creationOrder = nextCreationOrder++;
}

void Renderer::OnEnable() {
    gameObject->GetScene().GetSystem<RenderList>().Add(*this);
}

void Renderer::OnDisable() {
    if (auto* list = gameObject->GetScene().FindSystem<RenderList>()) list->Remove(*this);
}
