#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "playfield/LevelRules.h"
#include "playfield/PowerUpKinds.h"

class GameObject;
class Paddle;
class ParticleSystem;
class RichText;
class Text;
struct Template;
enum class ShowResult;

/// Runs the levels of a game: builds each level (box, target, balls, labels), re-releases lost
/// balls at intervals, plays the completion sequence, stores the best score, throws and pools
/// the power-ups and their bursts, and judges the loss of a level's last ball and power-up.
/// The balls, the box, the floor and the power-ups reach it through `instance`.
class LevelPlayController final : public Component {
public:
    static LevelPlayController* instance;

    // Names matched letter for letter when started, stopped or loaded.
    static constexpr const char* kOnLevelComplete = "OnLevelComplete";
    static constexpr const char* kLevelReInitailize = "LevelReInitailize";
    static constexpr const char* kBoxPrefix = "Box_";
    static constexpr const char* kBulletPrefix = "Bullet_";
    static constexpr const char* kRewardedVideo = "rewardedVideo";

    static constexpr int kMaxGunLevel = 5;  ///< Bullet_1 … Bullet_5
    /// Copies of each power-up built ahead at a game's start, beyond those already pooled.
    static constexpr int kSparePowerUps = 4;
    /// Most thrown objects (power-ups, boost and bomb balls, missiles) in play at once. A
    /// throw that would pass it first takes the one longest in play out, with the burst of a
    /// broken power-up, and a release throws at most this many. Without it a player who
    /// misses nothing keeps every boost ball ever thrown bouncing (about 100 at level 200, 800
    /// by level 500) and every frame pays for each. A very good player has at most a dozen or
    /// so in play, so 16 leaves ordinary games as they were and takes only the boost balls
    /// kept from levels long gone. Making room at a throw never empties the field (the throw
    /// comes in beside what stays), so the bound never loses a level. docs/architecture.md
    /// gives the figures.
    static constexpr int kMaxPowerUpsInPlay = 16;
    /// Bursts of each kind built ahead at a game's start.
    static constexpr int kSpareBursts = 4;
    /// Copies of each bullet built ahead at a game's start.
    static constexpr int kSpareBullets = 4;
    static constexpr int kScorePerLevel = 10;

    // --- level state, read and changed by the ball, the box and the power-ups -------------
    /// The current level, from 1.
    int level = 0;
    /// The count still to knock off the box in this level; the box shows it and lowers it.
    int levelTarget = 0;
    /// The balls in play in this level.
    std::vector<GameObject*> levelBalls;
    /// The power-ups in play in this level.
    std::vector<GameObject*> curLevelPowerUps;
    /// The bullets fired by the paddle in this game.
    std::vector<GameObject*> bullets;
    /// The current bullet template; null while the gun is off.
    const Template* bulletPrefab = nullptr;
    /// The ball power already given in this level.
    bool isBallYellow = false;
    bool isBallGreen = false;
    bool isIncreaseSize = false;
    bool isDecreaseSize = false;

    // --- set by the scene ------------------------------------------------------------------
    const Template* ballPrefab = nullptr;
    /// The burst of a completed box; plays by itself when copied.
    const Template* breakParticlesPrefab = nullptr;
    /// The power-up templates to draw from, in the order of `PowerUpKinds::kAll`.
    std::vector<const Template*> powerupsPrefabs;
    /// The burst of a power-up, a bomb ball or a missile; plays by itself when copied.
    const Template* powerBreakParticlesPrefab = nullptr;
    Paddle* paddle = nullptr;
    GameObject* ballParent = nullptr;
    GameObject* boxParent = nullptr;
    GameObject* boxParticleParent = nullptr;
    GameObject* powerUpsParent = nullptr;
    /// Balls and power-ups are released at its world position.
    GameObject* ballSpawnPos = nullptr;
    Text* levelNum = nullptr;
    Text* besttxt = nullptr;
    /// Shown on every fifth completed level; hides itself again.
    RichText* greetingTxt = nullptr;
    /// The greetings to choose from; at least one.
    std::vector<std::string> greetings;

    LevelPlayController();

    // --- level flow --------------------------------------------------------------------------
    /// Handler of OnGameStart: builds level 1.
    void StartGame();
    /// Handler of OnLevelComplete: starts the completion sequence, unless a completion or a
    /// rebuild is already under way, the second-chance offer waits or the game is over (a
    /// level completes once).
    void LevelComplete();
    /// Whether a strike on the box counts now: not while a level completes or is rebuilt (the
    /// box's count is the next level's to set), nor while the second-chance offer waits or
    /// after the game is over.
    bool BoxTakesHits() const;
    /// Handler of OnGameOver: stores the best score and hides the box.
    void GameOver();
    /// The player leaves the game for the menu (exit from pause, home from game over): every
    /// ball, power-up, bullet and the box leave play at once and the flow's routines, the gun
    /// and the bridge and helper timers stop, so nothing of the old game goes on behind the
    /// menu. Leaves `isGameOver` set.
    void LeaveGame();
    void ResetLists();
    /// Builds ahead what a game makes as it goes (its balls, one box of every look, spare
    /// power-ups, bullets and bursts), so the frames of play build nothing; what the last game
    /// took is built again. Called as a game starts.
    void PreparePools();
    /// Adds `count` inactive balls to the pool.
    void createBalls(int count);
    /// Adds the balls of a growth level, releases every inactive ball of the pool at the spawn
    /// point and, from level 2 on, throws this release's power-ups.
    void SpawnBalls();
    /// Shows the box of the current level, loading a new look on level 1 and every 25th level.
    void CreateLevelBox();
    /// Destroys the held boxes and loads the template "Box_<i>" (null when there is none).
    void SelectBoxPrefab(int i);
    void CreateNewLevel();
    /// Stores level × 10 under "HighScore" when it beats the stored best.
    void SetHighScore();
    void UpdateLevelNumber();
    void CreateBoxParticles();

    // --- power-ups -----------------------------------------------------------------------------
    /// Throws this release's power-ups from the spawn point.
    void CreatePowers();
    /// The gun power: one gun level up, bullet template "Bullet_<level>", up to level 5.
    void SetBulletPrefab();
    void YellowPower();
    void GreenPower();
    void IncreaseSizePower();
    void DecreaseSizePower();
    /// Returns every ball in play to the plain ball.
    void ResettingBall();
    /// Ends the state of every power whose row in `PowerUpKinds::kAll` ends at `moment`.
    void EndPowers(PowerEnds moment);
    /// Plays a burst at the world position `pos` (its own z kept), reusing the last one of the
    /// pool once it has finished.
    void CreatePowerBreakParticles(Vec3 pos);
    /// Takes a thrown object out of play as a broken power-up leaves it: out of the level's
    /// lists (the loss of the level is judged), a burst where it was, deactivated and kept in
    /// the pool.
    void BreakPowerUp(GameObject& thrown);

    // --- loss of a level -----------------------------------------------------------------------
    /// Called with a ball or power-up that leaves play (the caller deactivates it). When it
    /// was the last of both in a level that is not completing, offers the second chance or
    /// ends the game.
    void RemoveBallFromLevelBallsAndPowerUps(GameObject* removableObject);

    // --- second chance (LevelPlayControllerSecondChance.cpp) ----------------------------------
    /// The reward screen's yes: shows the rewarded video when one is ready.
    void YesReward();
    /// The reward screen's no, and the back key on it: the game ends.
    void NoReward();
    /// Receives the end of the shown video; only a finished video, while the offer is still
    /// open, grants the second chance.
    void HandleShowResult(ShowResult result);
    /// Grants the second chance: the level is rebuilt with the box's count unchanged.
    void GiveReward();

    // --- read by tests and the trace -----------------------------------------------------------
    const std::vector<GameObject*>& Balls() const { return balls; }
    const std::vector<GameObject*>& LevelPowerUps() const { return levelPowerUps; }
    GameObject* LevelBox() const { return levelBox; }
    const std::vector<ParticleSystem*>& BoxParticles() const { return boxParticles; }
    const std::vector<ParticleSystem*>& PowerBreakParticles() const { return powerBreakParticles; }
    int StartTarget() const { return startTarget; }
    int BallWaitTime() const { return ballwaitTime; }
    int PowerupsCount() const { return powerupsCount; }
    int BulletPowerCounter() const { return bulletPowerCounter; }
    /// The look number of the box template in use, -1 before the first game.
    int BoxLook() const { return boxLook; }
    bool IsLevelComplete() const { return isLevelComplete; }
    bool IsSecondChance() const { return isSecondChance; }
    bool IsSecondChanceOver() const { return isSecondChanceOver; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    /// Completion sequence: 0.3 s, burst and box away, then 0.5 s, next level. Stopped by a
    /// game start.
    Routine OnLevelComplete();
    /// Releases lost balls again every `ballwaitTime` seconds of game time; ends at its first
    /// step after the game is over, or when a game start or a declined offer stops it.
    Routine LevelReInitailize();

    GameObject* GetPowerUP(const Template& power);
    /// Where the gun's template is in `powerupsPrefabs`, found by name; -1 when it is not.
    int GunIndex() const;
    /// Deactivates and destroys an object, so it leaves play now rather than at the end of
    /// the frame.
    static void Discard(GameObject* o);
    bool RewardedVideoReady() const;
    void TraceLevel() const;
    void ShowBest();

    int startTarget = 0;
    int levelUpBall = 5;
    int ballIncreaseLevel = 5;
    /// The level rules with this scene's values.
    LevelRules Rules() const { return LevelRules{levelUpBall, ballIncreaseLevel}; }
    int ballwaitTime = 0;
    std::vector<GameObject*> balls;
    std::vector<GameObject*> boxes;
    GameObject* levelBox = nullptr;
    const Template* boxPrefab = nullptr;
    int boxPrefabIndex = 0;
    int boxLook = -1;
    bool isLevelComplete = false;
    std::vector<ParticleSystem*> boxParticles;

    std::vector<GameObject*> levelPowerUps;
    int powerupsCount = 0;
    std::vector<ParticleSystem*> powerBreakParticles;
    int bulletPowerCounter = 0;

    bool isSecondChance = false;
    bool isSecondChanceOver = false;
};
