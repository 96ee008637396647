#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/ScreenRequests.h"
#include "platform/Component.h"

class Canvas;
class GameObject;
struct ScreenKind;

/// The screen manager: owns every UI screen, creates a screen from its template on first use
/// and finds it again by name, remembers the current screen and answers the back key for it,
/// starts a game and shows pause and game over on behalf of the play field, stops and
/// restarts the game clock around the tutorial and the second-chance offer, plays the button
/// click, and starts the advertising service when the scene starts. The screen shown last is
/// drawn on top, and a screen made current again comes in front of the screens still shown;
/// a window that is closing finishes its removal where it lies, letting presses through. The
/// current screen takes the keyboard focus, opening on its main button, and a screen made
/// current again when the one above it closes gets the focus back on the button that opened
/// that one.
/// The play field and the services reach it as `ScreenRequests`.
class GameManager final : public Component, public ScreenRequests {
public:
    static GameManager* instance;

    /// The canvas every created screen is placed under.
    Canvas* UICanvas = nullptr;
    /// Every screen the manager knows; created screens are appended, none is removed. The
    /// scene may place screens here from the start.
    std::vector<GameObject*> GameScreens;
    /// The current screen, the one the back key acts on. Written only by the manager.
    GameObject* lastScreen = nullptr;
    /// The advertising service's identifier for this game.
    std::string adsGameId;

    // --- finding and showing screens ----------------------------------------------------------
    /// Finds the screen named `name` in `GameScreens`, or creates it from its template under the
    /// canvas; plays its opening, activates it and makes it current. Null, with a message on
    /// stderr, when there is neither a screen nor a template of that name.
    GameObject* SpawnUIScreen(std::string_view name);
    /// The known screen named `name`, or null; never creates one.
    GameObject* GetUIScreen(std::string_view name) const;
    /// Answers the back key for the current screen; called by the per-frame check.
    void OnBackButtonPressed();
    /// Handler of a button that opens the screen named `name` (a row of screens/ScreenKinds.h):
    /// the click, then the screen is shown.
    void OpenScreen(std::string_view name);
    /// Handler of a window's close button: the click, then `screen` leaves as the back key on
    /// it does (a row of screens/ScreenKinds.h whose back key closes it: the window goes by its
    /// transition and the screen it returns to becomes current). Does nothing but the click
    /// for a screen whose back key does something else.
    void CloseScreen(GameObject* screen);

    // --- the road of a game -------------------------------------------------------------------
    /// Shows the pause screen unless the game is over.
    void PauseGame() override;
    /// Leaves `callingScreen` at once, shows the game-play screen (and, until the tutorial has
    /// been closed once, the tutorial with the game clock stopped) and raises OnGameStart.
    void StartGamePlay(GameObject* callingScreen);
    /// Takes `currentScreen` away at once and shows the game-over screen.
    void OnGameOver(GameObject* currentScreen) override;
    void ExitToMainScreenFromGameOver(GameObject* callingScreen);
    /// Takes the pause and game-play screens away at once and shows the menu.
    void ExitToMainScreenFromPause(GameObject* callingScreen);
    /// Handler of OnRestart: click; the pause screen scales out (from pause) or the game-over
    /// screen goes at once; the game-play screen is shown.
    void Restart(bool isFromPause);
    void OnRestartGameFromPause(GameObject* callingScreen);
    void OnRestartGameFromGameOver(GameObject* callingScreen);
    /// Scales `callingScreen` out and makes the game-play screen current.
    void OnResume(GameObject* callingScreen);

    // --- menu, settings, help, paddle selection, tutorial, quit, second chance -----------------
    void OnSetting();
    void OnHelp();
    void OnShop();
    /// Slides the help screen out; the settings screen becomes current.
    void OnHelpClose(GameObject* callingScreen);
    /// Scales the settings screen out; the menu becomes current.
    void OnSettingsClose(GameObject* callingScreen);
    /// Slides the paddle selection out; the menu becomes current.
    void OnShopScreenClose(GameObject* callingScreen);
    /// Stores that the tutorial was seen, scales it out; the game-play screen becomes current.
    void TutorialClose();
    void QuitScreenNoClicked();
    /// Shows the second-chance offer; the caller has already stopped the game clock.
    void RewardScreen() override;
    bool CanShowRewardScreen() const override;
    bool RewardScreenIsCurrent() const override;
    /// Handler of OnDisableRewardScreen: scales the offer out; the game-play screen becomes
    /// current.
    void RewardScreenDisable();
    /// The window lost the focus or was minimised: a game being played pauses as with its
    /// pause button; nothing else changes.
    void OnWindowAway();
    /// Plays the button click "tick".
    void PlayButtonClickSound() override;
    /// Initialises the advertising service with `adsGameId` unless it already is.
    void InitalizeAds();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    GameObject* CreateScreen(std::string_view name);
    /// The current screen remembers the button that is opening `shown` over it (the one
    /// clicked or focused in this frame), to give the focus back to when it is current again.
    void RememberOpener(const GameObject& shown);
    /// `lastScreen` = the known screen of that name (null when none), brought in front of the
    /// screens still shown; traces a change.
    void MakeCurrent(std::string_view name);
    /// Draws `screen` over every other screen shown, but under the windows still closing,
    /// which stay on top until they have gone.
    void BringToFront(GameObject& screen);
    void SetCurrent(GameObject* screen);
    /// `screen` leaves by its transition and the row's `backTo` becomes current; a screen that
    /// freezes play lets go of its reason.
    void Close(GameObject* screen, const ScreenKind& kind);
    static void Deactivate(GameObject* screen);
    static void ScaleOut(GameObject* screen);
    static void SlideOut(GameObject* screen);
    /// Ends the game the player is leaving for the menu.
    static void LeaveGame();
};
