/*
 * Steps the paddle each frame toward a position copied from one of its points and swaps points on
 * arrival; enabling restores the pose saved in Awake.
 */
#include "playfield/HelperPaddle.h"

#include <cmath>

#include "platform/Clock.h"
#include "platform/GameObject.h"
#include "playfield/TransformAxes.h"

namespace {
// A missing or null point counts as the origin.
Vec3 PointPosition(const std::vector<GameObject*>& points, int i) {
    const auto n = static_cast<std::size_t>(i);
    return n < points.size() && points[n] != nullptr ? points[n]->Position() : Vec3{};
}
}  // namespace

void HelperPaddle::Awake() {
    startPos = gameObject->Position();
    startScale = gameObject->LocalScale();
    movePos = PointPosition(points, i);
}

void HelperPaddle::OnEnable() {
    // Back to where it began; it keeps heading for the point it was heading for before.
    gameObject->SetPosition(startPos);
    gameObject->SetLocalScale(startScale);
}

void HelperPaddle::Update() {
    // Only the sign of the target's x picks the direction, so the patrol relies on points either
    // side of x = 0.
    const float direction = movePos.x < 0.0f ? -1.0f : 1.0f;
    const Vec3 step = TransformAxes::Right(*gameObject) * (direction * kSpeed * Time::deltaTime());
    gameObject->SetPosition(gameObject->Position() + step);
    if (std::fabs(movePos.x - gameObject->Position().x) < kTurnDistance) {
        i = i + 1 == kPointCount ? 0 : i + 1;
        // Copied once per turn, so a point that moves meanwhile is not followed.
        movePos = PointPosition(points, i);
    }
}
