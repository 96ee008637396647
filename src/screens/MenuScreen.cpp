/*
 * Runs the main menu: showing it starts the menu music and refreshes the best score, and hiding it
 * stops the music. Button presses click first, then go to the screen manager, the games service or
 * the device. The animator is fetched in Start, so OnEnable and Start both raise its flag.
 */
#include "screens/MenuScreen.h"

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "core/Prefs.h"
#include "core/StoredKeys.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/device/Device.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Text.h"
#include "screens/GameManager.h"
#include "services/googlePlayScript.h"

namespace {
void Click() {
    if (GameManager::instance != nullptr) GameManager::instance->PlayButtonClickSound();
}
}  // namespace

void MenuScreen::OnEnable() {
    if (SoundManager::instance != nullptr) SoundManager::instance->PlayBgMusic(ClipNames::kGameMenu);
    // The best as the game-over screen shows it, with the same default.
    if (bestTxt != nullptr) {
        bestTxt->SetText(
            std::string(kBestCaption) +
            std::to_string(Prefs::GetInt(StoredKeys::kHighScore, StoredKeys::kHighScoreDefault)));
    }
    // Until Start has fetched the animator this is skipped; it serves later showings, when Start
    // does not run again.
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
    // The manager deactivates this screen before it shows the game, so OnDisable stops the menu
    // music first.
    GameManager::instance->StartGamePlay(gameObject);
}

void MenuScreen::OnSettingButtonClicked() {
    Click();
    // Settings open over the menu, which stays active, so its music plays on.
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
    if (rateLink.empty()) {
        Notice::Show(kNoPageNotice);
        return;
    }
    // Starts false so that anything short of a reported success falls through to the clipboard.
    bool opened = false;
    Device::OpenUrl(rateLink, &opened);
    if (opened) return;
    // No browser took the link: the player can paste it into one, or at least read it.
    const bool copied = Device::CopyText(rateLink);
    Notice::Show(std::string(copied ? kLinkCopiedNotice : kRateNotice) + "\n" + rateLink);
}

void MenuScreen::ResetAnimation() {
    if (anim != nullptr) anim->SetBool(kMenuParameter, false);
}
