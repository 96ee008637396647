#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"

class CanvasGroup;
class GameObject;
class Image;

/// Looks after a game as a whole: the game-over flag the play field consults, the reset at
/// game start, the timed bridge and helper paddle, the background cross-fade at every level,
/// pausing, the achievements by level, and at game over the leaderboard report and, one
/// second later, the hand-over to the game-over screen.
class GamePlayController final : public Component {
public:
    static GamePlayController* instance;

    static constexpr const char* kBridgeAdjustement = "BridgeAdjustement";
    static constexpr const char* kHelperPaddle = "HelperPaddle";
    static constexpr const char* kFadeInandOutUIScreen = "FadeInandOutUIScreen";
    static constexpr const char* kExecuteGameOver = "ExecuteGameOver";
    static constexpr float kTimeforBridgeVisible = 10.0f;
    static constexpr float kTimeForHelperPaddle = 7.0f;
    static constexpr float kGameOverDelay = 1.0f;
    /// Alpha change per rendered frame of the background cross-fade.
    static constexpr float kFadeStep = 0.02f;

    /// True from the game-over event (or leaving to the menu) until the next game start.
    bool isGameOver = false;
    /// The stored best score as it was when this game started.
    int highScore = 0;

    // --- set by the scene --------------------------------------------------------------------
    GameObject* bridge = nullptr;
    /// Carries the `HelperPaddle` component.
    GameObject* helperPaddle = nullptr;
    /// The background colours to choose from; at least one.
    std::vector<Color> bgColors;
    /// The two stacked background images; each object also carries a `CanvasGroup` whose alpha
    /// says which one is visible.
    Image* Bg1 = nullptr;
    Image* Bg2 = nullptr;
    /// The game-play screen, handed to the screen manager at game over.
    GameObject* GamePlayScreen = nullptr;

    GamePlayController();

    /// Handler of OnGameStart.
    void OnStartGame();
    /// Handler of OnGameOver.
    void OnGameOver();
    void ResetGamePlaycontroller();
    /// The player left the game: it is over, the bridge and the helper paddle go and their
    /// timers stop.
    void EndPlay();
    /// Shows the bridge for 10 s of game time from now.
    void EnableBridge();
    /// Shows the helper paddle for 7 s of game time from now.
    void EnableHelperPaddle();
    /// Cross-fades the background to a colour drawn from `bgColors`.
    void ChangeBg();
    /// Unlocks the achievement of levels 25, 50, 100, 125 and 150; nothing for other levels.
    void Unlock_Acheievemnt(int level);
    /// Reports the level reached (not the score) to the leaderboard.
    void AddLeaderBoardScore();
    /// Hides bridge and helper paddle, stops the music and shows the game-over screen.
    void ExecuteGameOver();
    /// Handler of the game-play screen's pause button; does nothing once the game is over.
    void Pause();

    int BgColorIndex() const { return bgColorIndex; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    /// Shows the bridge, waits 10 s of game time, hides it. Restarted by every bridge catch.
    Routine BridgeAdjustement();
    /// Shows the helper paddle, waits 7 s of game time, hides it.
    Routine HelperPaddle();
    /// Fades `image1` in and `image2` out by 0.02 per rendered frame (51 frames), going on
    /// while the game is paused.
    Routine FadeInandOutUIScreen(CanvasGroup* image1, CanvasGroup* image2);

    float timeforBridgeVisible = kTimeforBridgeVisible;
    float timeForHelperPaddle = kTimeForHelperPaddle;
    int bgColorIndex = 0;
};
