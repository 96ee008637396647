#include "core/EventManager.h"
#include "core/PlayFreeze.h"
#include "core/ScreenRequests.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ads/RewardedAds.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"

namespace {
void Click() {
    if (ScreenRequests::instance != nullptr) ScreenRequests::instance->PlayButtonClickSound();
}

// A video's result can arrive after the player has already declined (a script may answer no
// while a long video runs) or even in a later game: only an offer that is still up, with the
// game frozen behind it, may be granted.
bool OfferIsOpen() {
    if (GamePlayController::instance != nullptr && GamePlayController::instance->isGameOver) return false;
    if (!PlayFreeze::Holds(Freeze::SecondChance)) return false;
    const ScreenRequests* screens = ScreenRequests::instance;
    return screens == nullptr || screens->RewardScreenIsCurrent();
}
}  // namespace

void LevelPlayController::YesReward() {
    Click();
    RewardedAds& ads = RewardedAds::Of(gameObject->GetScene().GetEngine());
    if (!ads.IsReady(kRewardedVideo)) return;  // the offer stays; the player may try again
    // Through `instance`, so a result that arrives after this scene has gone reaches nobody.
    ads.Show(kRewardedVideo, [](ShowResult result) {
        if (instance != nullptr) instance->HandleShowResult(result);
    });
}

void LevelPlayController::HandleShowResult(ShowResult result) {
    // Failed or skipped: the offer stays up with the game frozen.
    if (result == ShowResult::Finished && OfferIsOpen()) GiveReward();
}

void LevelPlayController::GiveReward() {
    isSecondChance = true;
    isSecondChanceOver = true;
    PlayFreeze::Release(Freeze::SecondChance);
    EventManager* events = EventManager::GetInstance();
    events->CallDisableRewardScreen();
    events->CallLevelComplete();
}

void LevelPlayController::NoReward() {
    PlayFreeze::Release(Freeze::SecondChance);
    StopRoutine(kLevelReInitailize);
    Click();
    if (GamePlayController::instance != nullptr) GamePlayController::instance->isGameOver = true;
    EventManager* events = EventManager::GetInstance();
    events->CallDisableRewardScreen();
    events->CallGameOver();
}
