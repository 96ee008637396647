/*
 * Sways the object on a sine of real time, restarting the count from zero whenever the component
 * is enabled.
 */
#include "content/screens/PaddleDragHint.h"

#include <cmath>

#include "platform/Clock.h"
#include "platform/GameObject.h"

void PaddleDragHint::OnEnable() {
    elapsed = 0.0f;
}

void PaddleDragHint::Update() {
    elapsed += Time::unscaledDeltaTime();
    Vec3 p = gameObject->LocalPosition();
    // Overwrites x, so the sway centres on local x = 0; at 0.6 s, a quarter of the period, x is
    // 220. `period` must not be zero.
    p.x = amplitude * std::sin(2.0f * kPi * elapsed / period);
    gameObject->SetLocalPosition(p);
}
