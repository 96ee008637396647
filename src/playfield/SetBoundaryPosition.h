#pragma once

#include "platform/Component.h"

class GameObject;

/// Puts the side walls at the screen edges and sizes the top and bottom edges to the screen
/// width, once, when first started, so the play field fits any screen ratio.
class SetBoundaryPosition final : public Component {
public:
    static constexpr float kEdgeThickness = 0.1f;

    GameObject* left = nullptr;
    GameObject* right = nullptr;
    /// The top and bottom edges; each carries a box collider.
    GameObject* up = nullptr;
    GameObject* down = nullptr;

    void Awake() override;
    void Start() override;

private:
    void UpdateBoundaryPos();

    float CameraOrthoSize = 0.0f;
};
