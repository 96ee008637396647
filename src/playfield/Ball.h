#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

class Rigidbody2D;
class SpriteRenderer;

/// Decides what a ball does on contact: re-aims itself off the paddles, the bridge and the box
/// by where it struck them, charges the box with its damage, steps a boost ball's damage and
/// size, blows up a bomb ball on the box and frees a ball lying on the box. Also carries the
/// looks and damages the ball power-ups switch. The ball's kind is its own tag: "Ball",
/// "BoostBall" or "Bomb".
class Ball final : public Component {
public:
    static constexpr float kSpeedOnCollideWithPaddle = 8.0f;
    static constexpr float kSpeedOnStayCollide = 6.0f;
    /// Resting contact with the box, in seconds summed over contacts, that frees the ball.
    static constexpr float kStayReleaseTime = 0.3f;

    /// The sprite whose colour is the ball's look.
    SpriteRenderer* rend = nullptr;
    /// Base damage per box hit.
    int Damage = 1;
    /// The damage the next box hit does.
    int dmg = 1;
    /// Entry 0: colour of an enlarged ball; entry 1: colour of a shrunken ball.
    std::vector<Color> sizeBallColor{Color{1.0f, 0.5f, 0.0f, 1.0f}, Color{0.3f, 0.8f, 1.0f, 1.0f}};

    /// Plain look: start scale, white, base damage. The floor calls it for a lost "Ball" and
    /// the level flow for every ball in play when a level is complete.
    void ResetBall();
    /// Start scale, yellow, damage 3. Leaves the velocity alone, like the other looks.
    void BecomeYellow();
    /// Start scale, green, damage 5.
    void BecomeGreen();
    /// The current scale × 1.25, `sizeBallColor[0]`, damage 4.
    void IncreaseSize();
    /// The current scale × 0.65, `sizeBallColor[1]`, damage 1.
    void DecreaseSize();

    Vec3 StartScale() const { return startScale; }

    void Start() override;
    void OnEnable() override;
    void OnCollisionEnter2D(const Collision2D& col) override;
    void OnCollisionStay2D(const Collision2D& col) override;

private:
    void InitializeBall();
    void ApplyForceOnBallOnCollision(const Collision2D& col, float speed);
    static float hitFactor(Vec2 ballPos, Vec2 paddlePos, float racketWidth);
    void BoostBallCollideWithPaddle();
    void BoostBallCollideWithBox();
    void SetColor(Color c);

    Rigidbody2D* rb = nullptr;
    float speedOnCollideWithPaddle = kSpeedOnCollideWithPaddle;
    float speedOnStayCollide = kSpeedOnStayCollide;
    Vec3 startScale{1.0f, 1.0f, 1.0f};
    float timeStayCollide = 0.0f;
};
