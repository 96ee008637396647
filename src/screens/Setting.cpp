/*
 * Plays the click, then forwards each request to the screen manager; only closing passes this
 * screen's object, since help and shop open another screen.
 */
#include "screens/Setting.h"

#include "screens/GameManager.h"

void Setting::OnCloseClicked() {
    GameManager::instance->PlayButtonClickSound();
    GameManager::instance->OnSettingsClose(gameObject);
}

void Setting::OnHelpClicked() {
    GameManager::instance->PlayButtonClickSound();
    GameManager::instance->OnHelp();
}

void Setting::OnShopClicked() {
    GameManager::instance->PlayButtonClickSound();
    GameManager::instance->OnShop();
}
