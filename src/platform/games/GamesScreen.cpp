/*
 * Builds a full-screen overlay from the service's record and catalog, as a snapshot: later changes
 * to the record do not reach a screen that is already open. Opening creates the canvas, a backdrop
 * button and a panel, then fills the panel from the title down. The list of row texts doubles as
 * the layout cursor, since its length decides where the next row goes. Closing hides the overlay
 * at once and leaves its destruction to the scene, whose teardown then tells the service that the
 * screen is gone.
 */
#include "platform/games/GamesScreen.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/games/LocalGamesService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FocusScope.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
// Layout in canvas units (the canvas is 1080 wide on a portrait screen).
constexpr Vec2 kPanelSize{960.0f, 1560.0f};
constexpr float kTitleTop = 90.0f;
constexpr float kFirstRowTop = 210.0f;
constexpr float kRowHeight = 132.0f;
constexpr float kRowWidth = 860.0f;
constexpr float kStateWidth = 240.0f;
// Lowers a state written at the top of a two-line row onto the row's first line of text.
constexpr float kStateDrop = 18.0f;
constexpr int kTitleFontSize = 68;
constexpr int kRowFontSize = 40;
constexpr int kHintFontSize = 34;

constexpr Color kBackdrop{0.0f, 0.0f, 0.0f, 0.72f};
constexpr Color kPanel = Color::Rgb8(33, 40, 58);
constexpr Color kTitleColor = Color::Rgb8(255, 214, 102);
constexpr Color kRowColor = Color::White();
constexpr Color kDimRowColor = Color::Rgb8(150, 158, 176);
constexpr Color kUnlockedColor = Color::Rgb8(120, 220, 140);
constexpr Color kHintColor = Color::Rgb8(170, 178, 196);

constexpr const char* kAchievementsTitle = "Achievements";
constexpr const char* kLeaderboardsTitle = "Leaderboard";
constexpr const char* kHint = "Tap anywhere or press back to close";

// Adds a label as a child of `parent` with a RectTransform that is not yet placed; the caller
// anchors it through the returned reference.
Text& AddText(GameObject& parent, const char* name, std::string text, int size, Color color,
              TextAnchor align) {
    GameObject& o = parent.GetScene().CreateObject(name, &parent);
    o.AddComponent<RectTransform>();
    auto* label = o.AddComponent<Text>();
    label->SetText(std::move(text));
    label->fontSize = size;
    label->color = color;
    label->alignment = align;
    label->bestFit = true;
    return *label;
}
}  // namespace

GamesScreen& GamesScreen::Open(Scene& scene, LocalGamesService& service, Kind kind) {
    SceneBuild build(scene);
    GameObject& root = scene.CreateObject(kObjectName);
    root.AddComponent<Canvas>()->sortingOrder = kSortingOrder;
    auto* screen = root.AddComponent<GamesScreen>();
    screen->service = &service;
    screen->kind = kind;

    // The backdrop takes every press on the screen, the panel's included, and closes it.
    GameObject& backdrop = scene.CreateObject(kCloseButton, &root);
    backdrop.AddComponent<RectTransform>()->Stretch();
    backdrop.AddComponent<Image>()->color = kBackdrop;
    auto* close = backdrop.AddComponent<Button>();
    // The button sits under the screen's own object, so the captured raw pointer refers to a
    // component of the same object tree.
    close->AddListener([screen] { screen->Close(); });
    // Over the game's screens, it takes the keys too: Enter closes it.
    root.AddComponent<FocusScope>()->defaultButton = close;

    GameObject& panel = scene.CreateObject("Panel", &backdrop);
    panel.AddComponent<RectTransform>()->Anchor({0.5f, 0.5f}, kPanelSize);
    auto* panelImage = panel.AddComponent<Image>();
    panelImage->shape = SpriteShape::RoundedRect;
    panelImage->roundness = 0.08f;
    panelImage->color = kPanel;
    screen->panel = &panel;
    // Comes last because Build reads `kind` and parents its labels to `panel`, which is null until
    // the line above.
    screen->Build(service);
    return *screen;
}

void GamesScreen::Build(const LocalGamesService& from) {
    const GamesRecord& record = from.Record();
    const GamesCatalog& catalog = from.Catalog();
    const char* title = kind == Kind::Achievements ? kAchievementsTitle : kLeaderboardsTitle;
    Text& heading = AddText(*panel, "Title", title, kTitleFontSize, kTitleColor, TextAnchor::MiddleCenter);
    heading.bold = true;
    heading.gameObject->GetComponent<RectTransform>()->Anchor({0.5f, 1.0f}, {kRowWidth, kRowHeight},
                                                              {0.0f, -kTitleTop});
    // The title must be in the list before the first AddRow, which subtracts one from the list's
    // size; with an empty list that unsigned subtraction would wrap.
    rows.push_back(title);

    if (kind == Kind::Achievements) {
        for (const auto& a : catalog.achievements) {
            // Walks the catalog rather than the record, so achievements without any progress are
            // listed too, as locked. Progress recorded under an identifier the catalog lacks gets
            // no row.
            const bool unlocked = record.IsUnlocked(a.id);
            AddRow(a.title + "\n" + a.description, unlocked ? "Unlocked" : "Locked", unlocked);
        }
    } else {
        for (const auto& board : catalog.leaderboards) {
            // With an empty state this adds a single bright label, which serves as the heading for
            // the scores below it.
            AddRow(board.title, "", true);
            const auto& scores = record.Scores(board.id);
            if (scores.empty()) AddRow("No scores yet", "", false);
            for (std::size_t i = 0; i < scores.size(); ++i) {
                // Said as the game says it: "level 32 · score 320", not a bare 32 beside a
                // game whose screens show scores.
                std::string value = std::to_string(scores[i]);
                if (!board.unit.empty()) value = board.unit + " " + value;
                if (board.pointsPerUnit > 0)
                    value += " \u00b7 score " + std::to_string(scores[i] * board.pointsPerUnit);
                // Scores arrive highest first, so the index gives the rank and only the best one
                // is highlighted. With unit "level", 10 points a unit and a best score of 32, the
                // row pairs "1." with "level 32 · score 320".
                AddRow(std::to_string(i + 1) + ".", value, i == 0);
            }
        }
    }

    Text& hint = AddText(*panel, "Hint", kHint, kHintFontSize, kHintColor, TextAnchor::MiddleCenter);
    hint.gameObject->GetComponent<RectTransform>()->Anchor({0.5f, 0.0f}, {kRowWidth, kRowHeight},
                                                           {0.0f, kRowHeight * 0.6f});
}

void GamesScreen::AddRow(std::string text, std::string state, bool highlighted) {
    // The title holds entry 0 but takes no row slot, hence the minus one: the first row has size 1
    // and lands at 210, the third has size 3 and lands at 210 + 2 * 132 = 474.
    const float top = kFirstRowTop + static_cast<float>(rows.size() - 1) * kRowHeight;
    const Color color = highlighted ? kRowColor : kDimRowColor;
    // Records the text before it is moved into the label below; the line break test that follows
    // must also run before that move.
    rows.push_back(state.empty() ? text : text + "  " + state);
    const bool twoLines = text.find('\n') != std::string::npos;
    Text& left = AddText(*panel, "Row", std::move(text), kRowFontSize, color, TextAnchor::MiddleLeft);
    left.gameObject->GetComponent<RectTransform>()->Anchor({0.5f, 1.0f}, {kRowWidth, kRowHeight},
                                                           {0.0f, -top});
    // Rows without a state, such as board headings and "No scores yet", need no second label.
    if (state.empty()) return;
    const Color stateColor = highlighted ? kUnlockedColor : kDimRowColor;
    // On the row's first line, clear of a description on the second.
    const TextAnchor stateAlign = twoLines ? TextAnchor::UpperRight : TextAnchor::MiddleRight;
    Text& right = AddText(*panel, "State", std::move(state), kRowFontSize, stateColor, stateAlign);
    const float drop = twoLines ? kStateDrop : 0.0f;
    // Both boxes are anchored by the panel's centre line, so the narrower one shifts right by (860
    // - 240) / 2 = 310. Its right edge is then 310 + 120 = 430 from the centre, level with the
    // row's own edge at 860 / 2.
    right.gameObject->GetComponent<RectTransform>()->Anchor({0.5f, 1.0f}, {kStateWidth, kRowHeight},
                                                            {(kRowWidth - kStateWidth) * 0.5f, -top - drop});
}

void GamesScreen::Close() {
    // The object outlives this call until the end of the frame, so a second close in the same
    // frame has to be harmless.
    if (gameObject->IsDestroyed()) return;
    // Hides the screen immediately, as the destruction requested next is deferred.
    gameObject->SetActive(false);
    gameObject->GetScene().Destroy(*gameObject);
}

void GamesScreen::OnDestroy() {
    // The pointer is null once the service has gone first. Passing `this` lets the service ignore
    // a screen that was already replaced: the old one is destroyed after the new one is stored,
    // and must not clear it.
    if (service != nullptr) service->ScreenClosed(this);
}
