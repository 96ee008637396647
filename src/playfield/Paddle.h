#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

class Collider2D;
class GameObject;

/// The player's paddle: follows the first finger (and the "Horizontal" axis) along its line,
/// shows the selected look, returns to its start at every game start, shrinks at every
/// completed level and, once the level flow holds a bullet template, fires a bullet every
/// 0.7 s until the game is over.
class Paddle final : public Component {
public:
    /// Axis speed in world units per second at full deflection.
    static constexpr float kAxisSpeed = 6.0f;
    /// Most the paddle moves towards the finger per second.
    static constexpr float kFollowSpeed = 10.0f;
    /// Seconds of game time between two shots.
    static constexpr float kShootInterval = 0.7f;
    static constexpr float kShrinkFactor = 0.9f;
    static constexpr const char* kShootBullets = "ShootBullets";
    static constexpr const char* kHorizontalAxis = "Horizontal";
    /// The state of a look's animator that shows a shrink; a look without one shows nothing.
    static constexpr const char* kShrinkState = "Shrink";

    /// Local position the paddle returns to at every game start.
    Vec3 startPos;
    /// The looks, indexed like the selection screen's list; exactly one is active.
    std::vector<GameObject*> paddles;
    /// Bullets start at its world position.
    GameObject* bulletSpawnPos = nullptr;
    /// New bullets are placed under it.
    GameObject* bulletParent = nullptr;
    /// The widest local x scale the paddle may grow to (0: no limit). The expander multiplies
    /// the paddle's scale at every catch; unbounded, a long game's paddle grew many times wider
    /// than the field and pushed balls out through the walls, so the scene sets this to about
    /// the field's width.
    float maxScaleX = 0.0f;
    /// The side walls the paddle stays between: each frame its x is held so that both its
    /// edges are inside their inner faces, and a paddle wider than the room between them is
    /// held in the middle. Without both, the paddle has no bound.
    Collider2D* leftWall = nullptr;
    Collider2D* rightWall = nullptr;

    /// Game start: hides the bullets, switches the gun off, back to `startPos` and start size.
    void SetInitialPaddle();
    /// Shows the look stored under "SelectedIndex" (default 0) and hides the others.
    void SetPaddle();
    /// Back to the scale the paddle had when the component was created.
    void SetSize();
    /// Local scale × 0.9, no lower limit; the look in use plays its "Shrink" state, so the
    /// player sees why the paddle is smaller (the picture only: the scale is all that changes
    /// for the physics).
    void DecreasePaddleSize();

    Vec3 StartScale() const { return startScale; }
    /// `scale` shrunk proportionally, if need be, so that its x stays within `maxScaleX`.
    Vec3 LimitScale(Vec3 scale) const;
    /// True once the shooting routine has been started in this game.
    bool IsShoot() const { return isShoot; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Holds the paddle between `leftWall` and `rightWall` at its present width.
    void KeepInsideWalls();

private:
    /// Steps 1 to 4 of the frame: the finger and the axis move it, a gun caught starts firing.
    void FollowInput();
    void PaddleMovement();
    Routine ShootBullets();
    void Shoot();

    Vec3 startScale{1.0f, 1.0f, 1.0f};
    bool isShoot = false;
};
