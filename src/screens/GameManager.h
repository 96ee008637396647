#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"

class Canvas;
class GameObject;

/// The screen manager: owns every UI screen, creates a screen from its template on first use
/// and finds it again by name, remembers the current screen, and shows pause and game over on
/// behalf of the play field.
class GameManager final : public Component {
public:
    static GameManager* instance;

    // The ten screens, by object name; templates live under "UIScreens/<name>".
    static constexpr const char* kMenuScreen = "MenuScreen";
    static constexpr const char* kGamePlayScreen = "GamePlayScreen";
    static constexpr const char* kPauseScreen = "PauseScreen";
    static constexpr const char* kSetting = "Setting";
    static constexpr const char* kHelpScreen = "HelpScreen";
    static constexpr const char* kShop = "Shop";
    static constexpr const char* kTutorial = "Tutorial";
    static constexpr const char* kQuitScreen = "QuitScreen";
    static constexpr const char* kRewardScreen = "RewardScreen";
    static constexpr const char* kGameOverScreen = "GameOverScreen";
    static constexpr const char* kScreenTemplatePrefix = "UIScreens/";

    /// The canvas every created screen is placed under.
    Canvas* UICanvas = nullptr;
    /// Every screen the manager knows; created screens are appended, none is removed.
    std::vector<GameObject*> GameScreens;
    /// The current screen, the one the back key acts on.
    GameObject* lastScreen = nullptr;
    /// The advertising service's identifier for this game.
    std::string adsGameId;

    /// Finds the screen named `name` in `GameScreens`, or creates it from its template under the
    /// canvas; activates it and makes it current. Null when there is neither a screen nor a
    /// template of that name.
    GameObject* SpawnUIScreen(std::string_view name);
    /// The known screen named `name`, or null; never creates one.
    GameObject* GetUIScreen(std::string_view name) const;
    /// Shows the pause screen unless the game is over.
    void PauseGame();
    /// Takes `currentScreen` away at once and shows the game-over screen.
    void OnGameOver(GameObject* currentScreen);
    /// Shows the second-chance offer; the caller has already stopped the game clock.
    void RewardScreen();
    /// Plays the button click.
    void PlayButtonClickSound();

    void Awake() override;
    void OnDestroy() override;
};
