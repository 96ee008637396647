/*
 * Runs the screen shown when a game ends. Enabling it switches the audio, resets the animator,
 * starts the score count-up as a routine and compares the stored best with the one the play
 * controller holds. The buttons pass control on: home and share through their singletons, restart
 * through two events. The audio, animator, text and play controller steps are each skipped when
 * their object is missing, while the button handlers need the screen manager or the event manager
 * to exist.
 */
#include "screens/GameOver.h"

#include <string>

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "core/EventManager.h"
#include "core/Prefs.h"
#include "core/StoredKeys.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Text.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"
#include "screens/GameManager.h"
#include "services/ShareScreenScript.h"

void GameOver::Awake() {
    if (anim == nullptr) anim = gameObject->GetComponent<Animator>();
}

void GameOver::OnEnable() {
    if (SoundManager::instance != nullptr) {
        SoundManager::instance->PlaySfxMusic(ClipNames::kGameOverSfx);
        SoundManager::instance->PlayBgMusic(ClipNames::kGameMenu);
    }
    if (anim != nullptr) {
        anim->Play(kIdleState);
        // Lowered on every showing, so a flag raised by an earlier game does not carry over; the
        // check below raises it again if needed.
        anim->SetBool(kHighScoreParameter, false);
    }
    StartRoutine(kScoreAnimation, ScoreAnimation());
    const int best = Prefs::GetInt(StoredKeys::kHighScore, StoredKeys::kHighScoreDefault);
    if (highScoreTxt != nullptr) highScoreTxt->SetText(std::to_string(best));
    // The stored best only grows when a game passes it, so a rise since this game began is
    // this game's new best.
    const GamePlayController* game = GamePlayController::instance;
    // Strictly less: 120 held and 150 stored raises the flag, while 150 and 150 leaves it lowered.
    if (anim != nullptr && game != nullptr && game->highScore < best)
        anim->SetBool(kHighScoreParameter, true);
}

Routine GameOver::ScoreAnimation() {
    const LevelPlayController* levels = LevelPlayController::instance;
    const int totalScore = (levels != nullptr ? levels->level : 0) * LevelPlayController::kScorePerLevel;
    // Both ends are shown, so a total of 70 takes 71 steps; without a level controller the total
    // is 0 and only "0" appears.
    for (int sc = 0; sc <= totalScore; ++sc) {
        if (scoreTxt != nullptr) scoreTxt->SetText(std::to_string(sc));
        co_await WaitForSeconds{kCountStepSeconds};
    }
}

void GameOver::OnHomeClicked() {
    GameManager::instance->PlayButtonClickSound();
    if (GamePlayController::instance != nullptr) GamePlayController::instance->isGameOver = true;
    GameManager::instance->ExitToMainScreenFromGameOver(gameObject);
}

void GameOver::OnRestart() {
    EventManager* events = EventManager::GetInstance();
    // Restart goes out before game start, so its listeners finish first. The pause screen passes
    // true here instead.
    events->CallRestart(false);
    events->CallGameStart();
}

void GameOver::ShareButton() {
    GameManager::instance->PlayButtonClickSound();
    if (ShareScreenScript::instance != nullptr) ShareScreenScript::instance->ButtonShare();
}
