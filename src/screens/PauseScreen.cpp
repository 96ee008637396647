#include "screens/PauseScreen.h"

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "core/EventManager.h"
#include "core/PlayFreeze.h"
#include "platform/Clock.h"
#include "playfield/GamePlayController.h"
#include "screens/GameManager.h"

void PauseScreen::OnEnable() {
    if (SoundManager::instance != nullptr) SoundManager::instance->StopBgMusic();
    PlayFreeze::Hold(Freeze::Pause);
}

void PauseScreen::OnDisable() {
    if (SoundManager::instance != nullptr) SoundManager::instance->PlayBgMusic(ClipNames::kMenu);
    PlayFreeze::Release(Freeze::Pause);
}

void PauseScreen::OnResume() {
    GameManager::instance->PlayButtonClickSound();
    GameManager::instance->OnResume(gameObject);
    // The clock runs during the half second before the screen deactivates itself.
    PlayFreeze::Release(Freeze::Pause);
}

void PauseScreen::OnClose() {
    OnResume();
}

void PauseScreen::OnExit() {
    GameManager::instance->PlayButtonClickSound();
    // Marked over before the screens change, so the play field stops at once.
    if (GamePlayController::instance != nullptr) GamePlayController::instance->isGameOver = true;
    PlayFreeze::Release(Freeze::Pause);
    GameManager::instance->ExitToMainScreenFromPause(gameObject);
}

void PauseScreen::Restart() {
    // Running again first, so the pause screen's removal and the new game's level flow go on.
    PlayFreeze::Release(Freeze::Pause);
    EventManager* events = EventManager::GetInstance();
    events->CallRestart(true);
    events->CallGameStart();
}
