/*
 * Keeps the state around a game in play: the game-over flag, the timed bridge and helper paddle,
 * and the background cross-fade. Start and game over arrive as EventManager events, heard while
 * the component is enabled. A start clears the flag and both timed powers; a game over sets the
 * flag, reports the level and opens the game-over screen after a delay. The powers run as named
 * routines, so one can be stopped by name, and bullets read the flag through the shared instance.
 */
#include "playfield/GamePlayController.h"

#include <cstdint>

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "core/EventManager.h"
#include "core/PlayFreeze.h"
#include "core/Prefs.h"
#include "core/ScreenRequests.h"
#include "core/StoredKeys.h"
#include "platform/Clock.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "playfield/LevelPlayController.h"
#include "playfield/LevelRules.h"
#include "services/GPGSIds.h"
#include "services/googlePlayScript.h"

GamePlayController* GamePlayController::instance = nullptr;

namespace {
void SetShown(GameObject* o, bool on) {
    if (o != nullptr) o->SetActive(on);
}

CanvasGroup* GroupOf(Image* image) {
    return image != nullptr ? image->gameObject->GetComponent<CanvasGroup>() : nullptr;
}
}  // namespace

GamePlayController::GamePlayController() {
    DefineOperation(kExecuteGameOver, &GamePlayController::ExecuteGameOver);
}

void GamePlayController::Awake() {
    instance = this;
    // Frames of the power-ups' routines made ahead, two of each (a power taken again starts
    // its routine before the stopped one's frame is freed): a routine does not run before it
    // is started, and its frames, freed here, are kept for the starts in play.
    {
        Routine bridgeFrames[] = {BridgeAdjustement(), BridgeAdjustement()};
        Routine helperFrames[] = {HelperPaddle(), HelperPaddle()};
    }
}

void GamePlayController::OnDestroy() {
    // Another controller may have taken the slot in its own Awake; without the test this would
    // clear that one.
    if (instance == this) instance = nullptr;
}

void GamePlayController::OnEnable() {
    EventManager* events = EventManager::GetInstance();
    events->OnGameStart.Add(this, &GamePlayController::OnStartGame);
    events->OnGameOver.Add(this, &GamePlayController::OnGameOver);
}

void GamePlayController::OnDisable() {
    EventManager* events = EventManager::GetInstance();
    events->OnGameStart.Remove(this, &GamePlayController::OnStartGame);
    events->OnGameOver.Remove(this, &GamePlayController::OnGameOver);
}

void GamePlayController::OnStartGame() {
    if (SoundManager::instance != nullptr) SoundManager::instance->PlayBgMusic(ClipNames::kMenu);
    highScore = Prefs::GetInt(StoredKeys::kHighScore, StoredKeys::kHighScoreDefault);
    ResetGamePlaycontroller();
}

void GamePlayController::ResetGamePlaycontroller() {
    isGameOver = false;
    // Hidden by hand because a stopped routine does not reach the hide at its end.
    SetShown(bridge, false);
    SetShown(helperPaddle, false);
    StopRoutine(kHelperPaddle);
    StopRoutine(kBridgeAdjustement);
}

// Ends play at once, without the score report, the delay and the game-over screen that OnGameOver
// brings.
void GamePlayController::EndPlay() {
    isGameOver = true;
    StopRoutine(kHelperPaddle);
    StopRoutine(kBridgeAdjustement);
    SetShown(bridge, false);
    SetShown(helperPaddle, false);
}

void GamePlayController::EnableBridge() {
    // The old wait must not outlive a new pickup. With a time of 10 seconds, a bridge taken again
    // at second 6 should last until 16, but the first wait would hide it at 10.
    StopRoutine(kBridgeAdjustement);
    StartRoutine(kBridgeAdjustement, BridgeAdjustement());
}

void GamePlayController::EnableHelperPaddle() {
    StopRoutine(kHelperPaddle);
    StartRoutine(kHelperPaddle, HelperPaddle());
}

Routine GamePlayController::BridgeAdjustement() {
    SetShown(bridge, true);
    co_await WaitForSeconds{timeforBridgeVisible};
    SetShown(bridge, false);
}

Routine GamePlayController::HelperPaddle() {
    SetShown(helperPaddle, true);
    co_await WaitForSeconds{timeForHelperPaddle};
    SetShown(helperPaddle, false);
}

void GamePlayController::OnGameOver() {
    // Set before the delay starts, so Pause and the bullets already act on it while
    // ExecuteGameOver is pending.
    isGameOver = true;
    AddLeaderBoardScore();
    Invoke(kExecuteGameOver, kGameOverDelay);
}

// The score sent is the level number, not a count of points.
void GamePlayController::AddLeaderBoardScore() {
    if (LevelPlayController::instance == nullptr) return;
    googlePlayScript::AddScoreToLeaderboard(GPGSIds::leaderboard_best_score,
                                            static_cast<std::int64_t>(LevelPlayController::instance->level));
}

void GamePlayController::ExecuteGameOver() {
    // The bridge and helper-paddle routines go on; one that ends later hides its object again.
    SetShown(bridge, false);
    SetShown(helperPaddle, false);
    if (SoundManager::instance != nullptr) SoundManager::instance->StopBgMusic();
    if (ScreenRequests::instance != nullptr) ScreenRequests::instance->OnGameOver(GamePlayScreen);
}

void GamePlayController::Pause() {
    if (isGameOver) return;
    if (ScreenRequests::instance != nullptr) ScreenRequests::instance->PlayButtonClickSound();
    PlayFreeze::Hold(Freeze::Pause);
    if (ScreenRequests::instance != nullptr) ScreenRequests::instance->PauseGame();
}

void GamePlayController::Unlock_Acheievemnt(int level) {
    // In the order of LevelRules::AchievementAt.
    static constexpr const char* kAchievements[] = {
        GPGSIds::achievement_good_job,      GPGSIds::achievement_fantastic, GPGSIds::achievement_mind_blowing,
        GPGSIds::achievement_extraordinary, GPGSIds::achievement_champ,
    };
    // A negative rank means the level unlocks nothing. Any other is an index into the five entries
    // above, so it has to stay below 5.
    const int rank = LevelRules::AchievementAt(level);
    if (rank < 0) return;
    googlePlayScript::UnlockAchievement(kAchievements[rank]);
}

void GamePlayController::ChangeBg() {
    if (bgColors.empty()) return;
    // Relies on the integer Range leaving out its upper bound: four colours give 0 to 3. The same
    // colour can come up twice running.
    bgColorIndex = Random::Range(0, static_cast<int>(bgColors.size()));
    const Color next = bgColors[static_cast<std::size_t>(bgColorIndex)];
    CanvasGroup* group1 = GroupOf(Bg1);
    CanvasGroup* group2 = GroupOf(Bg2);
    if (group1 == nullptr || group2 == nullptr) return;
    // An alpha of exactly 1 marks Bg1 as the picture on show. The new colour then goes to the
    // other image, which is faded in over it. The exact comparison works after a finished fade
    // because the routine ends by writing plain 1 and 0.
    if (group1->alpha == 1.0f) {
        Bg2->color = next;
        StartRoutine(kFadeInandOutUIScreen, FadeInandOutUIScreen(group2, group1));
    } else {
        Bg1->color = next;
        StartRoutine(kFadeInandOutUIScreen, FadeInandOutUIScreen(group1, group2));
    }
}

// Fades image1 in and image2 out, one step a frame, so its length follows the frame rate. With a
// step of 0.25, image1 gets 0, 0.25, 0.5, 0.75 and 1 over five frames.
Routine GamePlayController::FadeInandOutUIScreen(CanvasGroup* image1, CanvasGroup* image2) {
    float i = 0.0f;
    float j = 1.0f;
    co_await WaitForEndOfFrame{};
    for (;;) {
        image1->alpha = i;
        image2->alpha = j;
        i += kFadeStep;
        j -= kFadeStep;
        if (i > 1.0f) {
            // Repeated adding can leave the last step slightly off, so the end values are written
            // outright for the test in ChangeBg.
            image1->alpha = 1.0f;
            image2->alpha = 0.0f;
            co_return;
        }
        co_await WaitForEndOfFrame{};
    }
}
