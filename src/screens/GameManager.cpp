#include "screens/GameManager.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "core/EventManager.h"
#include "core/PlayFreeze.h"
#include "core/Prefs.h"
#include "core/StoredKeys.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/ads/RewardedAds.h"
#include "platform/input/Input.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FocusScope.h"
#include "platform/ui/RectTransform.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"
#include "screens/ExtentionMethods.h"
#include "screens/ScreenActivity.h"
#include "screens/ScreenKinds.h"
#include "screens/WindowTransition.h"

GameManager* GameManager::instance = nullptr;

namespace {
/// Whether the screen's window slides in and out (else it scales).
bool Slides(std::string_view name) {
    const ScreenKind* kind = ScreenKinds::Find(name);
    return kind != nullptr && kind->transition == Transition::Slide;
}

/// The row of one of the table's own screens (a name of `ScreenNames`).
const ScreenKind& RowOf(std::string_view name) {
    return *ScreenKinds::Find(name);
}

std::string_view NameOf(const GameObject* screen) {
    return screen != nullptr ? std::string_view(screen->name) : "";
}

Button* FindButton(GameObject& screen, std::string_view name) {
    GameObject* object = screen.FindInSubtree(name);
    return object != nullptr ? object->GetComponent<Button>() : nullptr;
}

/// Gives a screen its focus scope, opening on its main button.
void AddFocusScope(GameObject& screen) {
    auto* scope = screen.GetComponent<FocusScope>();
    if (scope == nullptr) scope = screen.AddComponent<FocusScope>();
    if (const ScreenKind* kind = ScreenKinds::Find(screen.name))
        scope->defaultButton = FindButton(screen, kind->mainButton);
}
}  // namespace

void GameManager::Awake() {
    instance = this;
    ScreenRequests::instance = this;
    for (GameObject* screen : GameScreens) {
        if (screen != nullptr && screen->GetComponent<ScreenActivity>() == nullptr) {
            screen->AddComponent<ScreenActivity>();
        }
        if (screen != nullptr) AddFocusScope(*screen);
    }
}

void GameManager::OnEnable() {
    EventManager* events = EventManager::GetInstance();
    events->OnDisableRewardScreen.Add(this, &GameManager::RewardScreenDisable);
    events->OnRestart.Add(this, &GameManager::Restart);
}

void GameManager::OnDisable() {
    EventManager* events = EventManager::GetInstance();
    events->OnDisableRewardScreen.Remove(this, &GameManager::RewardScreenDisable);
    events->OnRestart.Remove(this, &GameManager::Restart);
}

void GameManager::Start() {
    SpawnUIScreen(ScreenNames::kMenuScreen);
    InitalizeAds();
}

void GameManager::Update() {
    // Read at any time scale: the back key also leaves the frozen screens.
    if (Input::GetKeyDown(Key::Back)) OnBackButtonPressed();
    if (Input::GetWindowEvent(WindowEvent::Blur) || Input::GetWindowEvent(WindowEvent::Minimize))
        OnWindowAway();
}

void GameManager::OnWindowAway() {
    // As a phone sends the game to the background: a game being played pauses through its
    // pause button; every other screen stays as it is, and nothing resumes by itself.
    if (NameOf(lastScreen) != ScreenNames::kGamePlayScreen) return;
    if (GamePlayController::instance != nullptr && !GamePlayController::instance->isGameOver)
        GamePlayController::instance->Pause();
}

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (ScreenRequests::instance == this) ScreenRequests::instance = nullptr;
}

bool GameManager::CanShowRewardScreen() const {
    return GetUIScreen(ScreenNames::kRewardScreen) != nullptr ||
           Resources::Load(std::string(ScreenNames::kTemplatePrefix) + ScreenNames::kRewardScreen) != nullptr;
}

bool GameManager::RewardScreenIsCurrent() const {
    return lastScreen != nullptr && lastScreen == GetUIScreen(ScreenNames::kRewardScreen);
}

// --- finding and showing screens -------------------------------------------------------------

GameObject* GameManager::GetUIScreen(std::string_view name) const {
    auto it = std::find_if(GameScreens.begin(), GameScreens.end(),
                           [name](const GameObject* s) { return s != nullptr && s->name == name; });
    return it != GameScreens.end() ? *it : nullptr;
}

GameObject* GameManager::CreateScreen(std::string_view name) {
    const std::string path = std::string(ScreenNames::kTemplatePrefix) + std::string(name);
    const Template* screenTemplate = Resources::Load(path);
    if (screenTemplate == nullptr) {
        std::cerr << "corvella: no template named '" << path
                  << "'; a screen's recipe is listed at the end of its file in content/screens/ (see "
                     "ScreenRecipes.h)\n";
        return nullptr;
    }
    GameObject* parent = UICanvas != nullptr ? UICanvas->gameObject : nullptr;
    GameObject& screen = gameObject->GetScene().Instantiate(*screenTemplate, parent);
    screen.name = std::string(name);
    GameScreens.push_back(&screen);
    screen.SetLocalScale({1.0f, 1.0f, 1.0f});
    screen.SetLocalPosition({0.0f, 0.0f, 0.0f});
    if (auto* rect = screen.GetComponent<RectTransform>()) rect->sizeDelta = {0.0f, 0.0f};
    screen.AddComponent<ScreenActivity>();
    AddFocusScope(screen);
    return &screen;
}

GameObject* GameManager::SpawnUIScreen(std::string_view name) {
    GameObject* screen = GetUIScreen(name);
    if (screen == nullptr) screen = CreateScreen(name);
    if (screen == nullptr) return nullptr;
    // A window still closing below finishes its removal under the new screen (the pause
    // screen's end of removal restarts the game's music half a second later): it lets presses
    // through meanwhile, and its leave steps let go only of their own reason to freeze play.
    RememberOpener(*screen);
    // The screen shown last is drawn on top and takes the pointer, also when it was made
    // before the screens now shown.
    screen->SetAsLastSibling();
    // Readies the object for tweening: a move by no distance over no time.
    Tween::MoveTo(*screen, screen->LocalPosition().x, TweenOptions(0.0f).Local());
    ExtentionMethods::OnWindowLoad(*screen, Slides(name));
    screen->SetActive(true);
    SetCurrent(screen);
    if (const ScreenKind* kind = ScreenKinds::Find(name); kind != nullptr && kind->freezes) {
        PlayFreeze::Hold(*kind->freezes);
    }
    return screen;
}

void GameManager::RememberOpener(const GameObject& shown) {
    // A screen shown afresh opens on its main button.
    if (auto* own = shown.GetComponent<FocusScope>()) own->ReturnFocusTo(nullptr);
    if (lastScreen == nullptr || lastScreen == &shown) return;
    auto* scope = lastScreen->GetComponent<FocusScope>();
    const EventSystem* events = gameObject->GetScene().FindSystem<EventSystem>();
    if (scope == nullptr || events == nullptr) return;
    scope->ReturnFocusTo(events->OpenerUnder(*lastScreen));
}

void GameManager::BringToFront(GameObject& screen) {
    if (!screen.ActiveInHierarchy() || screen.Parent() == nullptr) return;
    screen.SetAsLastSibling();
    // The windows on their way out stay above, in their order, until their removal ends.
    const std::vector<GameObject*> siblings = screen.Parent()->Children();
    for (GameObject* sibling : siblings) {
        const auto* transition = sibling->GetComponent<WindowTransition>();
        if (transition != nullptr && transition->RemovalPending() && sibling->ActiveInHierarchy())
            sibling->SetAsLastSibling();
    }
}

void GameManager::SetCurrent(GameObject* screen) {
    if (screen == lastScreen) return;
    lastScreen = screen;
    // The keys go where the back key goes: to the current screen, not to one still closing.
    for (GameObject* known : GameScreens) {
        if (auto* scope = known != nullptr ? known->GetComponent<FocusScope>() : nullptr)
            scope->SetEnabled(known == screen);
    }
    Trace::Write(TraceEvents::kScreen, [&](TraceEvent& e) { e.Field("name", NameOf(screen)); });
}

void GameManager::MakeCurrent(std::string_view name) {
    GameObject* screen = GetUIScreen(name);
    // The screen that answers the keys is drawn in front of the others still shown (the
    // settings under a closed paddle selection would cover the menu that is current).
    if (screen != nullptr) BringToFront(*screen);
    SetCurrent(screen);
}

void GameManager::Deactivate(GameObject* screen) {
    if (screen != nullptr) screen->SetActive(false);
}

void GameManager::ScaleOut(GameObject* screen) {
    if (screen != nullptr) ExtentionMethods::OnWindowRemove(*screen, false);
}

void GameManager::SlideOut(GameObject* screen) {
    if (screen != nullptr) ExtentionMethods::OnWindowRemove(*screen, true);
}

void GameManager::OnBackButtonPressed() {
    const ScreenKind* kind = ScreenKinds::Find(NameOf(lastScreen));
    if (kind == nullptr) return;
    switch (kind->back) {
        case BackKey::ShowQuit:
            SpawnUIScreen(ScreenNames::kQuitScreen);
            break;
        case BackKey::Close:
            Close(lastScreen, *kind);
            break;
        case BackKey::Resume:
            PlayFreeze::Release(Freeze::Pause);
            ScaleOut(lastScreen);
            MakeCurrent(ScreenNames::kGamePlayScreen);
            break;
        case BackKey::DeclineOffer:
            PlayFreeze::Release(Freeze::SecondChance);
            ScaleOut(lastScreen);
            if (LevelPlayController::instance != nullptr) LevelPlayController::instance->NoReward();
            break;
        case BackKey::Pause:
            PauseGame();
            break;
        case BackKey::Home:
            ExitToMainScreenFromGameOver(lastScreen);
            break;
        case BackKey::CloseTutorial:
            // Leaves without storing that the tutorial was seen: it comes again next game.
            ScaleOut(lastScreen);
            MakeCurrent(ScreenNames::kGamePlayScreen);
            PlayFreeze::Release(Freeze::Tutorial);
            break;
    }
}

void GameManager::OpenScreen(std::string_view name) {
    PlayButtonClickSound();
    SpawnUIScreen(name);
}

void GameManager::CloseScreen(GameObject* screen) {
    PlayButtonClickSound();
    const ScreenKind* kind = ScreenKinds::Find(NameOf(screen));
    if (kind != nullptr && kind->back == BackKey::Close) Close(screen, *kind);
}

void GameManager::Close(GameObject* screen, const ScreenKind& kind) {
    // A window that froze play while shown lets go of its reason as it closes.
    if (kind.freezes) PlayFreeze::Release(*kind.freezes);
    if (kind.transition == Transition::Slide) {
        SlideOut(screen);
    } else {
        ScaleOut(screen);
    }
    MakeCurrent(kind.backTo);
}

// --- the road of a game ----------------------------------------------------------------------

void GameManager::PauseGame() {
    if (GamePlayController::instance == nullptr || !GamePlayController::instance->isGameOver) {
        // The pause screen freezes play when shown (see SpawnUIScreen), also when it is shown
        // again while still closing and so is not enabled again.
        SpawnUIScreen(ScreenNames::kPauseScreen);
    }
}

void GameManager::StartGamePlay(GameObject* callingScreen) {
    Deactivate(callingScreen);
    // A screen left shown under the menu (the settings under a paddle selection that closed to
    // the menu) would be drawn over the game: a game starts with none. Windows still closing
    // finish their removal.
    for (GameObject* screen : GameScreens) {
        if (screen == nullptr || !screen->ActiveInHierarchy()) continue;
        const auto* transition = screen->GetComponent<WindowTransition>();
        if (transition == nullptr || !transition->RemovalPending()) Deactivate(screen);
    }
    SpawnUIScreen(ScreenNames::kGamePlayScreen);
    if (Prefs::GetInt(StoredKeys::kTut, StoredKeys::kTutDefault) == 0) {
        SpawnUIScreen(ScreenNames::kTutorial);  // freezes play until it is closed
    }
    EventManager::GetInstance()->CallGameStart();
}

void GameManager::OnGameOver(GameObject* currentScreen) {
    Deactivate(currentScreen);
    SpawnUIScreen(ScreenNames::kGameOverScreen);
}

void GameManager::ExitToMainScreenFromGameOver(GameObject* callingScreen) {
    LeaveGame();
    Deactivate(callingScreen);
    SpawnUIScreen(ScreenNames::kMenuScreen);
}

void GameManager::ExitToMainScreenFromPause(GameObject* callingScreen) {
    LeaveGame();
    Deactivate(callingScreen);
    Deactivate(GetUIScreen(ScreenNames::kGamePlayScreen));
    SpawnUIScreen(ScreenNames::kMenuScreen);
}

void GameManager::LeaveGame() {
    // Leaving ends the game at once: nothing of it may go on, be stored or be offered behind
    // the menu.
    if (LevelPlayController::instance != nullptr) LevelPlayController::instance->LeaveGame();
}

void GameManager::Restart(bool isFromPause) {
    PlayButtonClickSound();
    if (isFromPause) {
        ScaleOut(GetUIScreen(ScreenNames::kPauseScreen));
    } else {
        Deactivate(GetUIScreen(ScreenNames::kGameOverScreen));
    }
    SpawnUIScreen(ScreenNames::kGamePlayScreen);
}

void GameManager::OnRestartGameFromPause(GameObject* callingScreen) {
    ScaleOut(callingScreen);
    SpawnUIScreen(ScreenNames::kGamePlayScreen);
}

void GameManager::OnRestartGameFromGameOver(GameObject* callingScreen) {
    PlayButtonClickSound();
    Deactivate(callingScreen);
    SpawnUIScreen(ScreenNames::kGamePlayScreen);
}

void GameManager::OnResume(GameObject* callingScreen) {
    ScaleOut(callingScreen);
    MakeCurrent(ScreenNames::kGamePlayScreen);
}

// --- menu, settings, help, paddle selection, tutorial, quit, second chance --------------------

void GameManager::OnSetting() {
    SpawnUIScreen(ScreenNames::kSetting);
}
void GameManager::OnHelp() {
    SpawnUIScreen(ScreenNames::kHelpScreen);
}
void GameManager::OnShop() {
    SpawnUIScreen(ScreenNames::kShop);
}

void GameManager::OnHelpClose(GameObject* callingScreen) {
    Close(callingScreen, RowOf(ScreenNames::kHelpScreen));
}

void GameManager::OnSettingsClose(GameObject* callingScreen) {
    Close(callingScreen, RowOf(ScreenNames::kSetting));
}

void GameManager::OnShopScreenClose(GameObject* callingScreen) {
    Close(callingScreen, RowOf(ScreenNames::kShop));
}

void GameManager::TutorialClose() {
    Prefs::SetInt(StoredKeys::kTut, 1);
    ScaleOut(lastScreen);
    MakeCurrent(ScreenNames::kGamePlayScreen);
}

void GameManager::QuitScreenNoClicked() {
    Close(lastScreen, RowOf(ScreenNames::kQuitScreen));
}

void GameManager::RewardScreen() {
    SpawnUIScreen(ScreenNames::kRewardScreen);
}

void GameManager::RewardScreenDisable() {
    ScaleOut(GetUIScreen(ScreenNames::kRewardScreen));
    MakeCurrent(ScreenNames::kGamePlayScreen);
}

void GameManager::PlayButtonClickSound() {
    if (SoundManager::instance != nullptr) SoundManager::instance->PlaySfxMusic(ClipNames::kTick);
}

void GameManager::InitalizeAds() {
    RewardedAds& ads = RewardedAds::Of(gameObject->GetScene().GetEngine());
    if (!ads.IsInitialized()) ads.Initialize(adsGameId, false);
}
