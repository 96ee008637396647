/*
 * Plays the click, then hands its own object to the screen manager to close.
 */
#include "screens/HelpScreen.h"

#include "screens/GameManager.h"

void HelpScreen::OnClose() {
    GameManager::instance->PlayButtonClickSound();
    GameManager::instance->OnHelpClose(gameObject);
}
