/*
 * Shows a one-line notice over the current scene, built on first use and then kept for the next
 * line. Show finds the object by name or builds it, sets its text, activates it and restarts the
 * routine that hides it again.
 */
#include "services/ShareNotice.h"

#include <utility>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
constexpr Vec2 kSize{900.0f, 120.0f};
constexpr float kBottomMargin = 90.0f;
constexpr int kFontSize = 44;
constexpr Color kBackground{0.08f, 0.08f, 0.1f, 0.85f};
constexpr Color kTextColor = Color::White();

ShareNotice& Build(Scene& scene) {
    SceneBuild build(scene);
    GameObject& root = scene.CreateObject(ShareNotice::kObjectName);
    root.AddComponent<Canvas>()->sortingOrder = ShareNotice::kSortingOrder;
    auto* notice = root.AddComponent<ShareNotice>();

    GameObject& box = scene.CreateObject("Box", &root);
    box.AddComponent<RectTransform>()->Anchor({0.5f, 0.0f}, kSize, {0.0f, kBottomMargin});
    auto* image = box.AddComponent<Image>();
    image->shape = SpriteShape::RoundedRect;
    image->color = kBackground;
    image->raycastTarget = false;

    GameObject& label = scene.CreateObject("Line", &box);
    label.AddComponent<RectTransform>()->Stretch();
    auto* text = label.AddComponent<Text>();
    text->fontSize = kFontSize;
    text->color = kTextColor;
    text->bestFit = true;
    text->raycastTarget = false;
    return *notice;
}
}  // namespace

void ShareNotice::Show(std::string line) {
    // Without a current engine there is no scene to show the line in, so the call does nothing.
    if (!Engine::HasCurrent()) return;
    Scene& scene = Engine::Current().CurrentScene();
    GameObject* existing = scene.Find(kObjectName);
    ShareNotice* notice =
        existing != nullptr && !existing->IsDestroyed() ? existing->GetComponent<ShareNotice>() : nullptr;
    if (notice == nullptr) notice = &Build(scene);
    notice->line = line;
    // The member took its copy first; in the other order it could be left with a moved-from
    // string.
    notice->gameObject->GetComponentInChildren<Text>(true)->SetText(std::move(line));
    notice->gameObject->SetActive(true);
    // The old countdown has to go first: with a line shown at 0 s and another at 2 s, the second
    // stays until 5 s instead of vanishing at 3 s.
    notice->StopRoutine(kHideLater);
    notice->StartRoutine(kHideLater, notice->HideLater());
}

Routine ShareNotice::HideLater() {
    co_await WaitForSecondsRealtime{kShowSeconds};
    gameObject->SetActive(false);
}
