#include "platform/ads/LocalRewardedAds.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
constexpr Color kCover = Color::Rgb8(8, 10, 18);
constexpr Color kScreen = Color::Rgb8(34, 40, 64);
constexpr Color kTextColor = Color::Rgb8(235, 240, 250);
constexpr Color kMutedColor = Color::Rgb8(150, 160, 190);
constexpr Color kBarBack = Color::Rgb8(60, 68, 96);
constexpr Color kBarFill = Color::Rgb8(255, 183, 64);
constexpr Color kSkipColor = Color::Rgb8(74, 102, 160);
// Width of the full bar; half of it also places the bar's left end.
constexpr float kBarWidth = 760.0f;

/// Tells the service when the overlay goes with its scene, so it never holds a dead object.
class OverlayLink final : public Component {
public:
    explicit OverlayLink(LocalRewardedAds& ads) : ads(&ads) {}
    void Forget() { ads = nullptr; }
    void OnDestroy() override {
        if (ads != nullptr) ads->OverlayDestroyed();
    }

private:
    // Null once the service has let go of the overlay, which makes OnDestroy do nothing.
    LocalRewardedAds* ads;
};

// Places the new child relative to its parent's centre, so the positions in BuildOverlay are
// offsets from there.
GameObject& Element(GameObject& parent, const char* name, Vec2 size, Vec2 position) {
    GameObject& o = parent.GetScene().CreateObject(name, &parent);
    o.AddComponent<RectTransform>()->Anchor({0.5f, 0.5f}, size, position);
    return o;
}

Text& Caption(GameObject& parent, const char* name, std::string text, Vec2 size, Vec2 position, int fontSize,
              Color color, bool bold) {
    auto* label = Element(parent, name, size, position).AddComponent<Text>();
    label->SetText(std::move(text));
    label->fontSize = fontSize;
    label->color = color;
    label->bold = bold;
    // Captions take no touches, so a touch on the skip button's text reaches the button beneath.
    label->raycastTarget = false;
    return *label;
}

Image& Fill(GameObject& o, Color color, SpriteShape shape) {
    auto* image = o.AddComponent<Image>();
    image->color = color;
    image->shape = shape;
    return *image;
}
}  // namespace

// The overlay may outlive the service, so its link is cut to keep OnDestroy from calling a
// destroyed object.
LocalRewardedAds::~LocalRewardedAds() {
    if (overlay != nullptr) {
        if (auto* link = overlay->GetComponent<OverlayLink>()) link->Forget();
    }
}

void LocalRewardedAds::OnVideoStarted() {
    // Kept for the whole video, because a script may change Length() meanwhile while the end time
    // stays fixed; the progress bar must divide by the length the video started with.
    shownLength = Length();
    BuildOverlay();
}

void LocalRewardedAds::BuildOverlay() {
    // Without an engine there is no scene to draw in; the overlay stays null and the video still
    // counts as showing.
    if (!Engine::HasCurrent()) return;
    Scene& scene = Engine::Current().CurrentScene();
    GameObject& root = scene.CreateObject(kOverlayName);
    root.AddComponent<Canvas>()->sortingOrder = kOverlaySortingOrder;
    root.AddComponent<RectTransform>()->Stretch();
    Fill(root, kCover, SpriteShape::Rect);  // takes every touch: the game below stays untouched
    root.AddComponent<OverlayLink>(*this);

    GameObject& screen = Element(root, "Screen", {900.0f, 560.0f}, {0.0f, 220.0f});
    Fill(screen, kScreen, SpriteShape::RoundedRect).roundness = 0.1f;
    Fill(Element(screen, "PlayIcon", {220.0f, 220.0f}, {0.0f, 40.0f}), kMutedColor, SpriteShape::Play)
        .raycastTarget = false;
    Caption(screen, "Label", "Your advert plays here", {860.0f, 80.0f}, {0.0f, -190.0f}, 44, kMutedColor,
            false);

    Caption(root, "Title", "Rewarded video", {1000.0f, 110.0f}, {0.0f, 640.0f}, 80, kTextColor, true);
    countdown = &Caption(root, "Countdown", "", {1000.0f, 90.0f}, {0.0f, -170.0f}, 56, kTextColor, true);
    Fill(Element(root, "BarBack", {kBarWidth, 28.0f}, {0.0f, -270.0f}), kBarBack, SpriteShape::Capsule)
        .raycastTarget = false;
    GameObject& bar = Element(root, "Bar", {0.0f, 28.0f}, {-kBarWidth * 0.5f, -270.0f});
    // With the pivot on its left edge, the bar starts at x = -380 and grows only to the right as
    // its width rises.
    bar.GetComponent<RectTransform>()->pivot = {0.0f, 0.5f};
    progress = &Fill(bar, kBarFill, SpriteShape::Capsule);
    progress->raycastTarget = false;

    GameObject& skip = Element(root, kSkipButtonName, {420.0f, 140.0f}, {0.0f, -520.0f});
    Fill(skip, kSkipColor, SpriteShape::RoundedRect).roundness = 0.45f;
    Caption(skip, "Caption", "Skip video", {400.0f, 140.0f}, {}, 52, kTextColor, true);
    skip.AddComponent<Button>()->AddListener([this] { EndVideo(ShowResult::Skipped); });
    Caption(root, "SkipNote", "Skipping gives no reward.", {1000.0f, 70.0f}, {0.0f, -640.0f}, 38, kMutedColor,
            false);

    // Set before the first update, which returns at once while the overlay is null.
    overlay = &root;
    UpdateCountdown();
}

void LocalRewardedAds::UpdateCountdown() {
    if (overlay == nullptr) return;
    const double left = SecondsLeft();
    // Rounding up keeps "Reward in 1" until the time has fully run out. With 3.2 of 5 seconds left
    // the text says 4, and the bar is 1 - 3.2 / 5 = 0.36 full, about 274 units wide.
    const int whole = static_cast<int>(std::ceil(left));
    countdown->SetText(whole > 0 ? "Reward in " + std::to_string(whole) : "Reward earned");
    // A video of length zero counts as complete, which avoids dividing by zero.
    const float done =
        shownLength > 0.0f ? std::clamp(1.0f - static_cast<float>(left) / shownLength, 0.0f, 1.0f) : 1.0f;
    progress->gameObject->GetComponent<RectTransform>()->sizeDelta.x = kBarWidth * done;
}

void LocalRewardedAds::PreUpdate() {
    // The back key belongs to the video while it covers the game: it skips the video.
    if (IsShowing() && Engine::HasCurrent()) {
        if (InputSystem* input = InputSystem::Find(Engine::Current());
            input != nullptr && input->KeyDown(Key::Back)) {
            input->ConsumeKeyDown(Key::Back);
            // Runs before the base step, so a skip in the very frame the video runs out still
            // counts as skipped. Its result is stamped with this frame and delivered in a later
            // one.
            EndVideo(ShowResult::Skipped);
        }
    }
    RewardedAdsStandIn::PreUpdate();
    // Comes last because the base step may have ended the video, or a handler may have started
    // another with a new overlay.
    UpdateCountdown();
}

void LocalRewardedAds::OnVideoEnded() {
    GameObject* gone = overlay;
    // The members are cleared before the teardown, so nothing reached from it can use the old
    // overlay.
    overlay = nullptr;
    countdown = nullptr;
    progress = nullptr;
    if (gone != nullptr && !gone->IsDestroyed()) {
        // Cutting the link first keeps this planned removal from coming back through
        // OverlayDestroyed.
        if (auto* link = gone->GetComponent<OverlayLink>()) link->Forget();
        gone->SetActive(false);
        gone->GetScene().Destroy(*gone);
    }
}

void LocalRewardedAds::OverlayDestroyed() {
    overlay = nullptr;
    countdown = nullptr;
    progress = nullptr;
    // The pointers are already null, so the OnVideoEnded call made by EndVideo does not destroy
    // the overlay a second time.
    if (IsShowing()) EndVideo(ShowResult::Failed);
}
