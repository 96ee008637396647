/*
 * Plays the click for either answer, then ends the application or lets the screen manager dismiss
 * the question.
 */
#include "screens/QuitScreen.h"

#include "platform/device/Device.h"
#include "screens/GameManager.h"

void QuitScreen::YesClicked() {
    GameManager::instance->PlayButtonClickSound();
    Device::Quit();
}

void QuitScreen::NoClicked() {
    GameManager::instance->PlayButtonClickSound();
    GameManager::instance->QuitScreenNoClicked();
}
