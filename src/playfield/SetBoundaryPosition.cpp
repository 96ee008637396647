#include "playfield/SetBoundaryPosition.h"

#include "platform/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/video/Screen.h"

void SetBoundaryPosition::Awake() {
    if (Camera::main != nullptr) CameraOrthoSize = Camera::main->orthographicSize;
}

void SetBoundaryPosition::Start() {
    // A camera built in the same scene batch is enabled, and so becomes the main camera, only
    // after every component of the batch was created.
    if (CameraOrthoSize <= 0.0f && Camera::main != nullptr) CameraOrthoSize = Camera::main->orthographicSize;
    UpdateBoundaryPos();
}

void SetBoundaryPosition::UpdateBoundaryPos() {
    const float height = static_cast<float>(Screen::height());
    if (height <= 0.0f) return;
    const float width = CameraOrthoSize * 2.0f * (static_cast<float>(Screen::width()) / height);
    if (left != nullptr) left->SetPosition(Vec3{-width / 2.0f, 0.0f, 0.0f});
    if (right != nullptr) right->SetPosition(Vec3{width / 2.0f, 0.0f, 0.0f});
    for (GameObject* edge : {up, down}) {
        if (edge == nullptr) continue;
        if (auto* box = edge->GetComponent<BoxCollider2D>()) box->SetSize(Vec2{width, kEdgeThickness});
    }
}
