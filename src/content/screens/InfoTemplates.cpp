// The two windows that slide in: help and the paddle selection.

#include <string>
#include <vector>

#include "content/screens/PaddleLooks.h"
#include "content/screens/ScreenRecipes.h"
#include "content/screens/ScreenStyle.h"
#include "content/screens/ScreenWidgets.h"
#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/HelpScreen.h"
#include "screens/ShopScreen.h"

using namespace ScreenWidgets;

namespace {
constexpr float kRuleTop = 560.0f;      // panel-centre y of the first line of the rules
constexpr float kPowerTop = 40.0f;      // … and of the first power-up row
constexpr float kPowerRow = 96.0f;
constexpr float kLookRow = 196.0f;
constexpr float kLookTop = 400.0f;
}  // namespace

void ScreenRecipes::HelpScreen(GameObject& root) {
    Window w = MakeWindow(root, {980.0f, 1560.0f}, "How to play");
    auto* help = root.AddComponent<::HelpScreen>();
    CloseButton(*w.panel, "OnClose", [help] { help->OnClose(); });
    GameObject& panel = *w.panel;

    Label(panel, "Rules",
          "Drag anywhere to slide the paddle. Every ball that hits the box takes its damage off the number; at 0 "
          "the box bursts and the next level begins. Lose every ball and power-up and the game is over.",
          {{0.5f, 0.5f}, {860.0f, 380.0f}, {0.0f, kRuleTop - 190.0f}}, ScreenStyle::kBodySize, ScreenStyle::kBody,
          false, TextAnchor::UpperLeft);
    Label(panel, "PowerUpsTitle", "Catch the power-ups with the paddle", {{0.5f, 0.5f}, {860.0f, 80.0f}, {0.0f, kPowerTop + 70.0f}},
          ScreenStyle::kBodySize, ScreenStyle::kAccent, true, TextAnchor::MiddleLeft);

    const struct {
        SpriteShape icon;
        Color color;
        const char* text;
    } powers[] = {
        {SpriteShape::ArrowsWide, Color::Rgb8(120, 200, 255), "Wider paddle"},
        {SpriteShape::Bullet, Color::Rgb8(255, 120, 90), "Gun: the paddle fires bullets"},
        {SpriteShape::Bridge, Color::Rgb8(190, 150, 255), "Bridge across the floor for 10 s"},
        {SpriteShape::Paddle, Color::Rgb8(255, 170, 220), "Helper paddle for 7 s"},
        {SpriteShape::Circle, Color::Rgb8(255, 214, 64), "Yellow balls: 3 damage a hit"},
        {SpriteShape::Circle, Color::Rgb8(96, 220, 120), "Green balls: 5 damage a hit"},
        {SpriteShape::Plus, Color::Rgb8(255, 255, 255), "Larger balls"},
        {SpriteShape::Minus, Color::Rgb8(200, 210, 230), "Smaller balls"},
    };
    float y = kPowerTop;
    for (const auto& p : powers) {
        Shape(panel, "PowerIcon", {{0.5f, 0.5f}, {70.0f, 70.0f}, {-390.0f, y}}, p.color, p.icon);
        Label(panel, "PowerText", p.text, {{0.5f, 0.5f}, {740.0f, kPowerRow}, {30.0f, y}}, ScreenStyle::kBodySize,
              ScreenStyle::kTitle, false, TextAnchor::MiddleLeft);
        y -= kPowerRow;
    }
}

void ScreenRecipes::Shop(GameObject& root) {
    Window w = MakeWindow(root, {980.0f, 1560.0f}, "Paddles");
    auto* shop = root.AddComponent<ShopScreen>();
    shop->selectLook = {ScreenStyle::kSecondary, ScreenStyle::kTitle};
    shop->selectedLook = {ScreenStyle::kPositive, ScreenStyle::kAccentText};
    CloseButton(*w.panel, "OnCloseClicked", [shop] { shop->OnCloseClicked(); });
    GameObject& panel = *w.panel;

    Label(panel, "Hint", "Your choice shows from the next game.", {{0.5f, 0.5f}, {860.0f, 70.0f}, {0.0f, 525.0f}},
          ScreenStyle::kSmallSize, ScreenStyle::kMuted);
    float y = kLookTop;
    for (int i = 0; i < static_cast<int>(kPaddleLooks.size()); ++i) {
        const PaddleLook& look = kPaddleLooks[static_cast<std::size_t>(i)];
        Shape(panel, "Row", {{0.5f, 0.5f}, {880.0f, kLookRow - 24.0f}, {0.0f, y}}, ScreenStyle::kPanelInset,
              SpriteShape::RoundedRect, 0.3f);
        PaddlePicture(panel, "Look" + std::to_string(i), look, {{0.5f, 0.5f}, {280.0f, 56.0f}, {-230.0f, y + 22.0f}});
        Label(panel, "Name", look.name, {{0.5f, 0.5f}, {300.0f, 60.0f}, {-230.0f, y - 48.0f}}, ScreenStyle::kSmallSize,
              ScreenStyle::kBody);
        Button& choose = TextButton(panel, "ChoosePaddle" + std::to_string(i), ShopScreen::kSelect,
                                    {{0.5f, 0.5f}, {340.0f, 120.0f}, {230.0f, y}},
                                    {ScreenStyle::kSecondary, ScreenStyle::kTitle, SpriteShape::Rect, 48},
                                    [shop, i] { shop->ChoosePaddle(i); });
        shop->statusLabels.push_back(choose.gameObject->FindChild("Caption")->GetComponent<Text>());
        y -= kLookRow;
    }
}
