/*
 * Drives the main menu: enabling it starts the music and raises the animator's flag, disabling it
 * stops the music. The button handlers play the click first, then pass the request to the screen
 * manager, the games service or the device. Only starting play hands over the menu's own object.
 */
#include "screens/MenuScreen.h"

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/device/Device.h"
#include "platform/ui/Notice.h"
#include "screens/GameManager.h"
#include "services/googlePlayScript.h"

namespace {
void Click() {
    if (GameManager::instance != nullptr) GameManager::instance->PlayButtonClickSound();
}
}  // namespace

void MenuScreen::OnEnable() {
    if (SoundManager::instance != nullptr) SoundManager::instance->PlayBgMusic(ClipNames::kGameMenu);
    // On the first showing the animator is not fetched yet, because OnEnable runs before Start;
    // Start raises the flag that time, and later showings raise it here.
    if (anim != nullptr) anim->SetBool(kMenuParameter, true);
}

void MenuScreen::Start() {
    anim = gameObject->GetComponent<Animator>();
    if (anim != nullptr) anim->SetBool(kMenuParameter, true);
}

void MenuScreen::OnDisable() {
    if (SoundManager::instance != nullptr) SoundManager::instance->StopBgMusic();
}

void MenuScreen::OnPlayButtonClicked() {
    Click();
    GameManager::instance->StartGamePlay(gameObject);
}

void MenuScreen::OnSettingButtonClicked() {
    Click();
    GameManager::instance->OnSetting();
}

void MenuScreen::OnShopClicked() {
    Click();
    GameManager::instance->OnShop();
}

void MenuScreen::ShowAchievemnet() {
    Click();
    googlePlayScript::ShowAcheievemnt();
}

void MenuScreen::showLeaderBoard() {
    Click();
    googlePlayScript::ShowLeaderboard();
}

void MenuScreen::RateUS() {
    Click();
    const std::string link = RateLink();
    // Starts false, so the notice appears unless the device reports success.
    bool opened = false;
    Device::OpenUrl(link, &opened);
    // No browser took the link: the player can still open it by hand.
    if (!opened) Notice::Show(std::string(kRateNotice) + "\n" + link);
}

std::string MenuScreen::RateLink() const {
    // The query begins here, so a storeLink that already had a "?" would give a malformed link.
    return storeLink + "?id=" + packageId;
}

void MenuScreen::ResetAnimation() {
    if (anim != nullptr) anim->SetBool(kMenuParameter, false);
}
