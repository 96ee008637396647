#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../physics/PhysicsScene.h"
#include "platform/render/Camera.h"
#include "platform/render/Painter.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/video/Video.h"

namespace {
struct Seen {
    std::vector<Vec2> simulated;  // the ball's place after each frame, as the game reads it
    std::vector<int> drawnX;      // the ball's drawn left edge in each frame, output pixels
};

/// A ball crossing the field at a steady speed, drawn every frame at 60 Hz while physics steps
/// at 50 Hz, with its drawing between steps on or off.
Seen Crossing(bool interpolate) {
    physics_test::PhysicsScene s;
    std::string error;
    std::unique_ptr<VideoSystem> made =
        CreateVideo({.headless = true, .width = 270, .height = 480, .drawEveryFrame = true}, &error);
    EXPECT_NE(made, nullptr) << error;
    if (!made) return {};
    VideoSystem& video = s.engine.AddSystem(std::move(made));
    video.InterpolateMotion(interpolate);
    s.world.SetGravity({0, 0});
    GameObject& cam = s.scene.CreateObject("Main Camera");
    cam.SetPosition({0, 0, -10});
    cam.AddComponent<Camera>();
    // Under a parent, as the game keeps its balls.
    GameObject& parent = s.scene.CreateObject("Balls");
    parent.SetPosition({0.25f, -0.5f});
    GameObject& ball = s.Ball("Ball", {-2, 0});
    ball.SetParent(&parent);
    auto* sprite = ball.AddComponent<SpriteRenderer>();
    sprite->shape = SpriteShape::Circle;
    sprite->size = {0.3f, 0.3f};
    ball.GetComponent<Rigidbody2D>()->SetVelocity({1.5f, 0});
    std::vector<PaintCall> calls;
    video.GetPainter().RecordCalls(&calls);
    Seen seen;
    for (int frame = 0; frame < 90; ++frame) {
        calls.clear();
        s.engine.Frame(physics_test::kFrame);
        seen.simulated.push_back({ball.Position().x, ball.Position().y});
        for (const PaintCall& c : calls) {
            if (c.kind == PaintCall::Kind::Copy) seen.drawnX.push_back(c.dst.x);
        }
    }
    video.GetPainter().RecordCalls(nullptr);
    return seen;
}
}  // namespace

// Frames drawn at 60 Hz between physics steps at 50 Hz show the ball where it is between the
// steps, so every frame shows it moved (without, one frame in six repeats the last); and the
// simulation sees exactly the places it would without drawing between steps.
TEST(MotionDrawing, ABallIsDrawnBetweenStepsAndTheSimulationIsUntouched) {
    const Seen smooth = Crossing(true);
    const Seen plain = Crossing(false);
    ASSERT_EQ(smooth.drawnX.size(), 90u);
    ASSERT_EQ(plain.drawnX.size(), 90u);
    EXPECT_EQ(smooth.simulated, plain.simulated) << "the drawing changed the simulation";
    int stillSmooth = 0, stillPlain = 0;
    for (std::size_t i = 10; i < 90; ++i) {
        stillSmooth += smooth.drawnX[i] == smooth.drawnX[i - 1] ? 1 : 0;
        stillPlain += plain.drawnX[i] == plain.drawnX[i - 1] ? 1 : 0;
    }
    EXPECT_EQ(stillSmooth, 0);
    EXPECT_GE(stillPlain, 10) << "the steps alone leave frames without movement";
    // Drawn where the simulation was less than a step before.
    for (std::size_t i = 10; i < 90; ++i) {
        EXPECT_LE(smooth.drawnX[i], plain.drawnX[i]) << i;
        EXPECT_GE(smooth.drawnX[i], plain.drawnX[i] - 3) << i;
    }
}
