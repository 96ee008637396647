#pragma once

#include <string_view>
#include <vector>

#include "platform/Component.h"

class Animator;
class Brick;
class GameObject;
class TextMesh;

/// The numbered target block: shows the count still to knock off (the level flow's
/// `levelTarget`), takes hits from balls, bullets and missiles, shows each hit's damage with a
/// short animation, tilts when struck and raises the level-complete event once when the count
/// reaches zero. Re-arms itself, and from level 5 on restores its bricks, whenever enabled.
class Box final : public Component {
public:
    /// Degrees the rotator turns per ball or bullet strike.
    static constexpr float kRotateStep = 20.0f;
    /// Seconds of game time after a hit at which the damage label is cleared.
    static constexpr float kDmgPointTime = 0.2f;
    /// Name of the flag parameter of the damage label's animation.
    static constexpr const char* kHitFlag = "Hit";
    static constexpr const char* kDisableDmgPointText = "DisableDmgPointText";

    /// Shows `LevelPlayController::levelTarget`.
    TextMesh* countTxt = nullptr;
    /// Shows the damage of the last hit; carries an animator with the flag "Hit".
    TextMesh* dmgPoint = nullptr;
    /// The part of the box that tilts when struck.
    GameObject* boxRotator = nullptr;

    Box();

    /// Charges the box with `dmg`: shows −dmg, lowers the level's count (held at 0) and raises
    /// `OnLevelComplete` inside this call when the count reaches 0 the first time. `by` is the
    /// striker's tag, for the trace. Does nothing while the level flow takes no hits (a level
    /// completing or being rebuilt, the second-chance offer up, the game over).
    void Hit(int dmg, std::string_view by = {});

    /// False once the box has raised the level-complete event, until it is enabled again.
    bool BoxExist() const { return boxExist; }
    /// The last tilt step in degrees, +20 or −20.
    float RotateAmount() const { return rotateAmount; }

    void Start() override;
    void OnEnable() override;
    void OnCollisionEnter2D(const Collision2D& col) override;

private:
    void UpdateTargetCount();
    void DisableDmgPointText();

    Animator* anim = nullptr;
    static constexpr std::size_t kBricksReserved = 16;  // more than any look has
    std::vector<Brick*> bricks;                         // the walk of OnEnable, kept
    float rotateAmount = 0.0f;
    bool boxExist = true;
};
