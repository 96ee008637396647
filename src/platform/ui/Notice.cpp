/*
 * Keeps one reusable notice per scene: a canvas holding a box, which holds a text label. Showing a
 * notice finds or builds that object, sizes the box to the text, activates it and starts a
 * countdown that deactivates it again. Preparing does the building and the reserving of text space
 * ahead of time. The object is hidden rather than destroyed, so later notices reuse it.
 */
#include "platform/ui/Notice.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
constexpr float kWidth = 980.0f;
constexpr float kLineHeight = 64.0f;
constexpr float kPadding = 44.0f;
// Near the top, below the game-play screen's pause button: the buttons of the screens sit low.
constexpr float kTopMargin = 200.0f;
constexpr int kFontSize = 40;
/// Canvas units of an average character at kFontSize, for telling how a long line wraps.
constexpr float kCharWidth = 22.0f;
constexpr Color kBackground{0.06f, 0.06f, 0.08f, 0.96f};
constexpr Color kTextColor = Color::White();

Notice& Build(Scene& scene) {
    SceneBuild build(scene);
    GameObject& root = scene.CreateObject(Notice::kObjectName);
    root.AddComponent<Canvas>()->sortingOrder = Notice::kSortingOrder;
    auto* notice = root.AddComponent<Notice>();

    GameObject& box = scene.CreateObject("Box", &root);
    box.AddComponent<RectTransform>();
    auto* image = box.AddComponent<Image>();
    image->shape = SpriteShape::RoundedRect;
    image->roundness = 0.4f;
    image->color = kBackground;
    // Graphics block pointers by default, so the box and the label each have to turn that off.
    image->raycastTarget = false;

    GameObject& label = scene.CreateObject("Line", &box);
    label.AddComponent<RectTransform>()->Stretch();
    auto* text = label.AddComponent<::Text>();
    text->fontSize = kFontSize;
    text->color = kTextColor;
    text->bestFit = true;
    text->raycastTarget = false;
    return *notice;
}

// An object already marked destroyed counts as absent, so callers build a new one instead of
// writing to it.
Notice* Find(Scene& scene) {
    GameObject* existing = scene.Find(Notice::kObjectName);
    return existing != nullptr && !existing->IsDestroyed() ? existing->GetComponent<Notice>() : nullptr;
}
}  // namespace

void Notice::Prepare(Scene& scene, std::size_t capacity) {
    Notice* notice = Find(scene);
    if (notice == nullptr) {
        notice = &Build(scene);
        // Its routine runs once, so that its name is known and a frame of its size is kept.
        notice->StartRoutine(kHideLater, notice->HideLater());
        notice->StopRoutine(kHideLater);
        notice->gameObject->SetActive(false);
    }
    // Showing a notice writes the text both here and in the label, so both get the room, also when
    // the notice already existed.
    notice->text.reserve(capacity);
    notice->gameObject->GetComponentInChildren<::Text>(true)->ReserveText(capacity);
}

void Notice::Show(std::string_view text) {
    if (!Engine::HasCurrent()) return;
    Trace::Write(TraceEvents::kNotice, [&](TraceEvent& e) { e.Field("text", text); });
    Scene& scene = Engine::Current().CurrentScene();
    Notice* notice = Find(scene);
    if (notice == nullptr) notice = &Build(scene);
    // The box grows with the lines, long ones (a file's path) counted as the lines they wrap to.
    float lines = 0.0f;
    // The `<=` makes empty text count as one line and a trailing '\n' add an empty one.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // The length is in bytes: 60 of them take 60 * 22 = 1320 units of the 936 available, so 2
        // lines, and the box becomes 2 * 64 + 44 = 172 high. An empty line still counts as 1.
        lines +=
            std::max(1.0f, std::ceil(static_cast<float>(end - start) * kCharWidth / (kWidth - kPadding)));
        start = end + 1;
    }
    GameObject* box = notice->gameObject->FindChild("Box");
    // The pivot is the top centre, so the top edge stays put and more lines extend the box
    // downwards.
    box->GetComponent<RectTransform>()->Anchor({0.5f, 1.0f}, {kWidth, lines * kLineHeight + kPadding},
                                               {0.0f, -kTopMargin});
    notice->text.assign(text);
    notice->gameObject->GetComponentInChildren<::Text>(true)->SetText(text);
    notice->gameObject->SetActive(true);
    // The countdown of the notice being replaced must not hide the new text early.
    notice->StopRoutine(kHideLater);
    notice->StartRoutine(kHideLater, notice->HideLater());
}

const Notice* Notice::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    GameObject* found = Engine::Current().CurrentScene().Find(kObjectName);
    // A hidden notice stays in the scene, so finding the object is not enough to call it shown.
    if (found == nullptr || found->IsDestroyed() || !found->ActiveInHierarchy()) return nullptr;
    return found->GetComponent<Notice>();
}

Routine Notice::HideLater() {
    co_await WaitForSecondsRealtime{kShowSeconds};
    gameObject->SetActive(false);
}
