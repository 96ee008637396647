/*
 * Plays the click, releases the tutorial's freeze, then reports the close to the screen manager.
 */
#include "screens/Tutorial.h"

#include "core/PlayFreeze.h"
#include "screens/GameManager.h"

void Tutorial::Close() {
    GameManager::instance->PlayButtonClickSound();
    PlayFreeze::Release(Freeze::Tutorial);
    GameManager::instance->TutorialClose();
}
