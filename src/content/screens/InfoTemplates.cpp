// The two windows that slide in: help and the paddle selection.

#include <string>
#include <vector>

#include "content/screens/ControlTexts.h"
#include "content/screens/PaddleLooks.h"
#include "content/screens/ScreenRecipes.h"
#include "content/screens/ScreenStyle.h"
#include "content/screens/ScreenWidgets.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "playfield/PowerUpKinds.h"
#include "screens/HelpScreen.h"
#include "screens/ScreenKinds.h"
#include "screens/ShopScreen.h"

using namespace ScreenWidgets;

namespace {
// Fits the 1080 × 1920 canvas with a margin of 40 at each side and 60 above and below.
constexpr Vec2 kHelpPanel{1000.0f, 1800.0f};
constexpr float kRuleTop = 670.0f;   // panel-centre y of the top of the rules, under the title
constexpr float kPowerTop = 160.0f;  // … and of the first pickup row
// Both the step from one pickup to the next and the height of each help text, so neighbouring
// texts meet without overlapping.
constexpr float kPowerRow = 88.0f;
constexpr float kPickupSize = 72.0f;  // a power-up's disk; balls and the missile in proportion
constexpr float kLookRow = 196.0f;
constexpr float kLookTop = 400.0f;

/// A picture of a pickup as play shows it: the white-rimmed disk of a power-up, the smaller
/// ball of a boost or bomb ball, or the missile, each with its white mark.
void PickupPicture(GameObject& parent, const PowerUpKind& look, Vec2 at) {
    // The parts hang under one node centred on `at`, and their own offsets stay zero. They are
    // added from the largest to the smallest, rim, body, mark, so each leaves the edge of the one
    // before it showing.
    GameObject& pickup =
        Node(parent, std::string("Pickup_") + look.name, {{0.5f, 0.5f}, {kPickupSize, kPickupSize}, at});
    // Added to the whole width, so 3 units of rim show on either side of the body.
    const float rim = 6.0f;
    switch (look.body) {
        case PowerUpKind::Body::Disk:
        case PowerUpKind::Body::Ball: {
            // A ball is 0.15 across where a power-up is 0.22.
            const float d = look.body == PowerUpKind::Body::Disk ? kPickupSize : kPickupSize * 0.15f / 0.22f;
            Shape(pickup, "Rim", {{0.5f, 0.5f}, {d + rim, d + rim}, {}}, Color::White(), SpriteShape::Circle);
            Shape(pickup, "Body", {{0.5f, 0.5f}, {d, d}, {}}, look.color, SpriteShape::Circle);
            // A disk's mark is 72 × 0.65 = 46.8 units wide. A ball is about 49.1 across, and its
            // mark about 34.4.
            const float mark = look.body == PowerUpKind::Body::Disk ? 0.65f : 0.7f;
            Shape(pickup, "Icon", {{0.5f, 0.5f}, {d * mark, d * mark}, {}}, Color::White(), look.icon);
            break;
        }
        case PowerUpKind::Body::Missile: {
            // Works out at about 45.8 × 96.2 units, taller than a disk. The mark below takes both
            // its sides from `body.x`, which keeps it square, about 41.2, and within the narrow
            // width.
            const Vec2 body{kPickupSize * 0.2f / 0.44f * 1.4f, kPickupSize * 0.42f / 0.44f * 1.4f};
            Shape(pickup, "Rim", {{0.5f, 0.5f}, {body.x + rim, body.y + rim}, {}},
                  PowerUpKinds::kMissileOutline, SpriteShape::Capsule);
            Shape(pickup, "Body", {{0.5f, 0.5f}, body, {}}, look.color, SpriteShape::Capsule);
            Shape(pickup, "Icon", {{0.5f, 0.5f}, {body.x * 0.9f, body.x * 0.9f}, {}}, Color::White(),
                  look.icon);
            break;
        }
    }
}
}  // namespace

namespace ScreenRecipes {
namespace {
// Lays the panel out from top to bottom by fixed offsets from its centre, so a text that grows
// needs its box and the offsets below it changed together.
void HelpScreen(GameObject& root) {
    Window w = MakeWindow(root, kHelpPanel, "How to play");
    // Within this namespace the plain name means the recipe function, so the component class needs
    // the leading `::`.
    auto* help = root.AddComponent<::HelpScreen>();
    CloseButton(*w.panel, ButtonNames::kClose, [help] { help->OnClose(); });
    GameObject& panel = *w.panel;

    // A label is placed by its centre: 670 − 100 with a height of 200 puts the top edge at 670,
    // where the upper-left text begins.
    Label(
        panel, "Rules",
        "Keep the balls in play: each hit takes the ball's damage off the box's number; at 0 the next "
        "level begins, and your paddle shrinks a little. Lose every ball and power-up and the game is over.",
        {{0.5f, 0.5f}, {900.0f, 200.0f}, {0.0f, kRuleTop - 100.0f}}, ScreenStyle::kSmallSize,
        ScreenStyle::kBody, false, TextAnchor::UpperLeft);
    Label(panel, "Controls", ControlTexts::HelpControls(),
          {{0.5f, 0.5f}, {900.0f, 190.0f}, {0.0f, kRuleTop - 300.0f}}, ScreenStyle::kSmallSize - 4,
          ScreenStyle::kTitle, false, TextAnchor::UpperLeft);
    Label(panel, "PowerUpsTitle", "Power-ups and special balls",
          {{0.5f, 0.5f}, {900.0f, 70.0f}, {0.0f, kPowerTop + 85.0f}}, ScreenStyle::kBodySize,
          ScreenStyle::kAccent, true, TextAnchor::MiddleLeft);

    float y = kPowerTop;
    // Row i is centred at 160 − 88 · i. A twelfth row would end at −852, still above the panel's
    // lower edge at −900; a thirteenth would not fit.
    for (const PowerUpKind& look : PowerUpKinds::kAll) {
        PickupPicture(panel, look, {-400.0f, y});
        // The text box runs from x = −340 to 450, clear of a disk, whose rim ends at −361.
        Label(panel, "PowerText", look.help, {{0.5f, 0.5f}, {790.0f, kPowerRow}, {55.0f, y}},
              ScreenStyle::kSmallSize, ScreenStyle::kTitle, false, TextAnchor::MiddleLeft);
        y -= kPowerRow;
    }
}

void Shop(GameObject& root) {
    Window w = MakeWindow(root, {980.0f, 1560.0f}, "Paddles");
    auto* shop = root.AddComponent<ShopScreen>();
    // These are the same two colours the choose buttons are built with below; change both places
    // together.
    shop->selectLook = {ScreenStyle::kSecondary, ScreenStyle::kTitle};
    shop->selectedLook = {ScreenStyle::kPositive, ScreenStyle::kAccentText};
    CloseButton(*w.panel, ButtonNames::kCloseClicked, [shop] { shop->OnCloseClicked(); });
    GameObject& panel = *w.panel;

    Label(panel, "Hint", "Your choice shows from the next game.",
          {{0.5f, 0.5f}, {860.0f, 70.0f}, {0.0f, 525.0f}}, ScreenStyle::kSmallSize, ScreenStyle::kMuted);
    float y = kLookTop;
    // Six looks put the rows at y = 400, 204, 8, −188, −384 and −580. The last card ends at −666,
    // inside the panel's edge at −780, but a seventh would not fit.
    for (int i = 0; i < static_cast<int>(kPaddleLooks.size()); ++i) {
        const PaddleLook& look = kPaddleLooks[static_cast<std::size_t>(i)];
        Shape(panel, "Row", {{0.5f, 0.5f}, {880.0f, kLookRow - 24.0f}, {0.0f, y}}, ScreenStyle::kPanelInset,
              SpriteShape::RoundedRect, 0.3f);
        PaddlePicture(panel, "Look" + std::to_string(i), look,
                      {{0.5f, 0.5f}, {280.0f, 56.0f}, {-230.0f, y + 22.0f}});
        Label(panel, "Name", look.name, {{0.5f, 0.5f}, {300.0f, 60.0f}, {-230.0f, y - 48.0f}},
              ScreenStyle::kSmallSize, ScreenStyle::kBody);
        // The handler captures `i` by value, so each button keeps the index of its own row after
        // the loop has moved on.
        Button& choose = TextButton(panel, ButtonNames::kChoosePaddlePrefix + std::to_string(i),
                                    ShopScreen::kSelect, {{0.5f, 0.5f}, {340.0f, 120.0f}, {230.0f, y}},
                                    {ScreenStyle::kSecondary, ScreenStyle::kTitle, SpriteShape::Rect, 48},
                                    [shop, i] { shop->ChoosePaddle(i); });
        // Pushed in row order, so `statusLabels[i]` belongs to look i. The lookup relies on
        // TextButton naming its text child "Caption".
        shop->statusLabels.push_back(choose.gameObject->FindChild("Caption")->GetComponent<Text>());
        y -= kLookRow;
    }
}
}  // namespace

std::span<const Entry> InfoScreens() {
    // Static, because the returned span only points at the table, which has to outlive the call.
    static constexpr Entry kScreens[] = {
        {ScreenNames::kHelpScreen, HelpScreen},
        {ScreenNames::kShop, Shop},
    };
    return kScreens;
}
}  // namespace ScreenRecipes
