#include <gtest/gtest.h>

#include "FieldScene.h"
#include "playfield/Wind.h"

namespace {
struct WindCase {
    float rotation;  // of the pushed body, degrees
    Vec2 up;         // its own up axis in the world
};

class WindTest : public ::testing::TestWithParam<WindCase> {};
}  // namespace

// A body of mass 1 crossing the area sideways gets 0.5 × 0.02 along its own up on entering and
// 2.0 × 0.02 more on leaving: one physics step of each force.
TEST_P(WindTest, PushesAlongTheBodysOwnUpOnEnteringAndHarderOnLeaving) {
    const WindCase c = GetParam();
    FieldScene field;
    ColliderDef trigger;
    trigger.isTrigger = true;
    GameObject& area = field.Block("Wind", "", {1.0f, 1.0f}, {0, 0, 0}, nullptr, trigger);
    area.AddComponent<Wind>();
    GameObject& body = field.Body("Crate", "PowerUp", {-1.5f, 0, 0});
    body.SetLocalRotation(c.rotation);
    auto* rb = body.GetComponent<Rigidbody2D>();
    ASSERT_FLOAT_EQ(rb->Mass(), 1.0f);
    // Crosses the area along x, across its own up, so the pushes show as the velocity along up.
    rb->SetVelocity(Vec2{2.0f, 0.0f});

    auto alongUp = [&] { return rb->Velocity().x * c.up.x + rb->Velocity().y * c.up.y; };
    field.Run(0.5);  // inside the area
    EXPECT_NEAR(alongUp(), 0.5f * 0.02f, 1e-4f);
    field.Run(1.0);  // through and out
    EXPECT_NEAR(alongUp(), (0.5f + 2.0f) * 0.02f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Rotations, WindTest,
                         ::testing::Values(WindCase{0.0f, {0.0f, 1.0f}}, WindCase{180.0f, {0.0f, -1.0f}}));
