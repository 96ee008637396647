#include "platform/ui/Notice.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
constexpr float kWidth = 980.0f;
constexpr float kLineHeight = 64.0f;
constexpr float kPadding = 44.0f;
// Near the top, below the game-play screen's pause button, unless that covers a text or a
// button of the screens below: then the first place further down (or, failing that, above)
// where it covers none, looked for in steps.
constexpr float kTopMargin = 200.0f;
constexpr float kPlaceStep = 20.0f;
constexpr float kCanvasHeight = 1920.0f;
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

bool Overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

/// What a notice leaves visible, below it: every text and button where it can (`all`), and
/// at least the buttons and the screens' titles (`must`).
struct KeptClear {
    std::vector<ScreenRect> all;
    std::vector<ScreenRect> must;
};

KeptClear FindKeptClear(Scene& scene, const GameObject& notice) {
    KeptClear kept;
    EventSystem* ui = scene.FindSystem<EventSystem>();
    if (ui == nullptr) return kept;
    for (const UiNode& node : ui->BuildLayout()) {
        if (node.object == nullptr ||
            (node.button == nullptr && dynamic_cast<const Text*>(node.graphic) == nullptr))
            continue;
        if (node.draw.rect.width <= 0.0f || node.draw.rect.height <= 0.0f) continue;
        const Canvas* canvas = node.object->GetComponentInParent<Canvas>();
        if (canvas != nullptr && canvas->sortingOrder >= Notice::kSortingOrder) continue;
        bool own = false;
        for (const GameObject* o = node.object; o != nullptr && !own; o = o->Parent()) own = o == &notice;
        if (own) continue;
        kept.all.push_back(node.draw.rect);
        if (node.button != nullptr || node.object->name == Notice::kTitleName)
            kept.must.push_back(node.draw.rect);
    }
    return kept;
}

/// Puts the box at the first place from the top margin down, then from the top, where it covers
/// nothing `clear` holds; false when there is none.
bool PlaceClearOf(RectTransform& box, Vec2 size, const std::vector<ScreenRect>& clear) {
    const auto fits = [&](float top) {
        box.Anchor({0.5f, 1.0f}, size, {0.0f, -top});
        const ScreenRect at = box.GetScreenRect();
        return std::none_of(clear.begin(), clear.end(), [&](const ScreenRect& r) { return Overlaps(at, r); });
    };
    for (float top = kTopMargin; top + size.y <= kCanvasHeight; top += kPlaceStep) {
        if (fits(top)) return true;
    }
    for (float top = 0.0f; top < kTopMargin; top += kPlaceStep) {
        if (fits(top)) return true;
    }
    return false;
}

/// Clear of every text and button where the notice fits so, else of the buttons and titles,
/// else at the top margin.
void Place(RectTransform& box, Vec2 size, const KeptClear& kept) {
    if (PlaceClearOf(box, size, kept.all) || PlaceClearOf(box, size, kept.must)) return;
    box.Anchor({0.5f, 1.0f}, size, {0.0f, -kTopMargin});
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
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines +=
            std::max(1.0f, std::ceil(static_cast<float>(end - start) * kCharWidth / (kWidth - kPadding)));
        start = end + 1;
    }
    GameObject* box = notice->gameObject->FindChild("Box");
    Place(*box->GetComponent<RectTransform>(), {kWidth, lines * kLineHeight + kPadding},
          FindKeptClear(scene, *notice->gameObject));
    notice->text.assign(text);
    notice->gameObject->GetComponentInChildren<::Text>(true)->SetText(text);
    notice->gameObject->SetActive(true);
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
