#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

class GameObject;

/// The automatic second paddle: while shown it patrols along its own x axis between the
/// first two `points`, at 1 world unit per second of game time.
class HelperPaddle final : public Component {
public:
    static constexpr float kSpeed = 1.0f;
    /// Distance along x at which it turns to the next point.
    static constexpr float kTurnDistance = 0.1f;
    static constexpr int kPointCount = 2;

    /// The patrol points; the first two are used.
    std::vector<GameObject*> points;

    /// The point it heads for, 0 or 1.
    int Target() const { return i; }
    Vec3 MovePos() const { return movePos; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    Vec3 startPos;
    Vec3 startScale;
    Vec3 movePos;
    int i = 0;
};
