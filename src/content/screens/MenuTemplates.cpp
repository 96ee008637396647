// The menu and the two windows that open above it: settings and the quit question.

#include "audio/MusicButton.h"
#include "audio/SoundButton.h"
#include "content/screens/PaddleLooks.h"
#include "content/screens/ScreenConfig.h"
#include "content/screens/ScreenParts.h"
#include "content/screens/ScreenRecipes.h"
#include "content/screens/ScreenStyle.h"
#include "content/screens/ScreenWidgets.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/MenuScreen.h"
#include "screens/QuitScreen.h"
#include "screens/ScreenKinds.h"
#include "screens/Setting.h"

using namespace ScreenWidgets;

namespace {
constexpr const char* kIdleState = "Idle";
constexpr const char* kOpenState = "Open";
constexpr float kMenuFadeSeconds = 0.4f;

// The menu fades in each time its "Menu" flag is raised.
void AddMenuAnimator(GameObject& root) {
    // Lets the alpha curve below fade the root and all its children as one.
    root.AddComponent<CanvasGroup>();
    auto* anim = root.AddComponent<Animator>();
    // The fade runs on real time, so it still plays while the game clock is stopped.
    anim->unscaledTime = true;
    anim->AddState(AnimatorState{.name = kIdleState});
    AnimatorState open{.name = kOpenState};
    // Both curves end at 1 after 0.4 s, leaving the menu opaque and at its true size. The scale
    // starts at 0.96, so it grows by only 4 %.
    open.alpha = {{0.0f, 0.0f}, {kMenuFadeSeconds, 1.0f}};
    open.scale = {{0.0f, 0.96f}, {kMenuFadeSeconds, 1.0f}};
    anim->AddState(std::move(open));
    anim->AddBool(MenuScreen::kMenuParameter);
    // The two transitions mirror each other. While the flag stays true the animator stays in
    // "Open", so the flag has to drop to false before raising it can replay the fade.
    anim->AddTransition(
        {.from = kIdleState, .to = kOpenState, .parameter = MenuScreen::kMenuParameter, .value = true});
    anim->AddTransition(
        {.from = kOpenState, .to = kIdleState, .parameter = MenuScreen::kMenuParameter, .value = false});
}

// A still of the game under the title: the box with its count, balls and the paddle.
void AddMenuArt(GameObject& root) {
    // The positions below are relative to this node's centre, which lies 150 above the middle of
    // the screen: the box at 120 stands 270 above it. Moving the node moves the whole picture.
    GameObject& art = Node(root, "Art", {{0.5f, 0.5f}, {900.0f, 620.0f}, {0.0f, 150.0f}});
    Shape(art, "Box", {{0.5f, 0.5f}, {250.0f, 250.0f}, {0.0f, 120.0f}}, Color::Rgb8(86, 120, 230),
          SpriteShape::RoundedRect, 0.25f);
    // Uses the same rectangle as the box, which centres the number on it. The 42 is part of the
    // picture and not a live count.
    Label(art, "Count", "42", {{0.5f, 0.5f}, {250.0f, 250.0f}, {0.0f, 120.0f}}, 110, ScreenStyle::kTitle,
          true);
    const struct {
        Vec2 at;
        Color color;
    } balls[] = {{{-250.0f, 190.0f}, ScreenStyle::kTitle},
                 {{230.0f, 60.0f}, Color::Rgb8(255, 214, 64)},
                 {{-150.0f, -110.0f}, Color::Rgb8(96, 220, 120)},
                 {{60.0f, -170.0f}, ScreenStyle::kTitle}};
    for (const auto& b : balls) {
        Shape(art, "Ball", {{0.5f, 0.5f}, {52.0f, 52.0f}, b.at}, b.color, SpriteShape::Circle);
    }
    // Drawn with the first look of the table, not with the player's choice. Its lower edge at −296
    // stays inside the art's −310.
    PaddlePicture(art, "Paddle", kPaddleLooks[0], {{0.5f, 0.5f}, {320.0f, 52.0f}, {0.0f, -270.0f}});
}
}  // namespace

namespace ScreenRecipes {
namespace {
// Builds the menu straight on the root, without a window panel. The title texts hang from the top
// edge (anchor y = 1), while the art and the buttons are placed from the centre, so on another
// canvas height the two groups would shift against each other.
void MenuScreen(GameObject& root) {
    ScreenRoot(root, ScreenStyle::kMenuBackground);
    auto* menu = root.AddComponent<::MenuScreen>();
    menu->rateLink = ScreenConfig::kRateLink;
    AddMenuAnimator(root);

    // The best score above the title, where nothing else stands (the rows under Play keep their
    // room for more buttons).
    menu->bestTxt =
        &Label(root, ScreenParts::kMenuBestTxt, "", {{0.5f, 1.0f}, {800.0f, 80.0f}, {0.0f, -90.0f}},
               ScreenStyle::kBodySize, ScreenStyle::kTitle, true);
    Label(root, "Title", "Corvella", {{0.5f, 1.0f}, {1000.0f, 200.0f}, {0.0f, -290.0f}}, 170,
          ScreenStyle::kAccent, true);
    Label(root, "Tagline", "Bounce the balls. Break the box.",
          {{0.5f, 1.0f}, {1000.0f, 80.0f}, {0.0f, -450.0f}}, ScreenStyle::kBodySize, ScreenStyle::kBody);
    AddMenuArt(root);

    // Covers y = −290 to −470, which leaves a gap of 135 above the icon row, whose buttons begin
    // at −605.
    TextButton(root, ButtonNames::kPlay, "Play", {{0.5f, 0.5f}, {600.0f, 180.0f}, {0.0f, -380.0f}},
               {ScreenStyle::kAccent, ScreenStyle::kAccentText, SpriteShape::Play, 80},
               [menu] { menu->OnPlayButtonClicked(); });

    const struct {
        const char* name;
        SpriteShape icon;
        const char* caption;
        // A pointer to a member function lets one loop wire all the buttons; a handler listed here
        // must be a `void` method without parameters.
        void (::MenuScreen::*handler)();
    } row[] = {
        {ButtonNames::kSettings, SpriteShape::Gear, "Settings", &::MenuScreen::OnSettingButtonClicked},
        {ButtonNames::kShop, SpriteShape::Paddle, "Paddles", &::MenuScreen::OnShopClicked},
        {ButtonNames::kAchievements, SpriteShape::Trophy, "Awards", &::MenuScreen::ShowAchievemnet},
        {ButtonNames::kLeaderboard, SpriteShape::Podium, "Ranks", &::MenuScreen::showLeaderBoard},
        {ButtonNames::kRate, SpriteShape::Star, "Rate", &::MenuScreen::RateUS},
    };
    constexpr float kSpacing = 200.0f;
    // The bound and the `- 2.0f` below both follow from five entries, giving x = −400, −200, 0,
    // 200 and 400. A sixth button needs both changed, and the spacing too: at 200 apart six
    // buttons of 150 would take 1150 units, more than the canvas width of 1080.
    for (int i = 0; i < 5; ++i) {
        const auto& b = row[i];
        // The handler is copied into the lambda as `h`, because `row` is a local array and is gone
        // by the time a button is clicked.
        IconButton(root, b.name, b.icon, b.caption,
                   {{0.5f, 0.5f}, {150.0f, 150.0f}, {(static_cast<float>(i) - 2.0f) * kSpacing, -680.0f}},
                   ScreenStyle::kSecondary, ScreenStyle::kTitle, [menu, h = b.handler] { (menu->*h)(); });
    }
    ReplayButtons(root, -885.0f);
}

// Puts the Setting component on the root, while each switch component sits on its own button in
// the panel.
void Setting(GameObject& root) {
    Window w = MakeWindow(root, {900.0f, 1040.0f}, "Settings");
    auto* setting = root.AddComponent<::Setting>();
    CloseButton(*w.panel, ButtonNames::kCloseClicked, [setting] { setting->OnCloseClicked(); });

    GameObject& panel = *w.panel;
    const struct {
        const char* name;
        SpriteShape icon;
        const char* caption;
        float y;
    } switches[] = {{ButtonNames::kSound, SpriteShape::Speaker, "Sound", 190.0f},
                    {ButtonNames::kMusic, SpriteShape::Note, "Music", 10.0f}};
    // Filled in the order of `switches`: index 0 is sound and index 1 is music. The wiring after
    // the loop depends on that order, so swapping the entries would put each component on the
    // wrong button.
    Button* switchButtons[2] = {};
    for (int i = 0; i < 2; ++i) {
        const auto& s = switches[i];
        // Gives the names "SoundLabel" and "MusicLabel". The caption is made a std::string first,
        // since two C strings cannot be joined with `+`.
        Label(panel, std::string(s.caption) + "Label", s.caption,
              {{0.5f, 0.5f}, {400.0f, 150.0f}, {-170.0f, s.y}}, ScreenStyle::kButtonSize, ScreenStyle::kTitle,
              true, TextAnchor::MiddleLeft);
        // The switch components add the click handler themselves.
        switchButtons[i] =
            &IconButton(panel, s.name, s.icon, "", {{0.5f, 0.5f}, {150.0f, 150.0f}, {250.0f, s.y}},
                        ScreenStyle::kSecondary, ScreenStyle::kTitle, nullptr);
    }
    // The component gets its own button and that button's icon image. Finding the image relies on
    // IconButton naming the child "Icon".
    auto* sound = switchButtons[0]->gameObject->AddComponent<SoundButton>();
    sound->btn = switchButtons[0];
    sound->btnImage = switchButtons[0]->gameObject->FindChild("Icon")->GetComponent<Image>();
    auto* music = switchButtons[1]->gameObject->AddComponent<MusicButton>();
    music->btn = switchButtons[1];
    music->btnImage = switchButtons[1]->gameObject->FindChild("Icon")->GetComponent<Image>();
    // This button and the next are 150 high with centres 190 apart, which leaves 40 between them.
    TextButton(
        panel, ButtonNames::kHelp, "How to play", {{0.5f, 0.5f}, {700.0f, 150.0f}, {0.0f, -190.0f}},
        {ScreenStyle::kSecondary, ScreenStyle::kTitle, SpriteShape::Question, ScreenStyle::kButtonSize},
        [setting] { setting->OnHelpClicked(); });
    TextButton(panel, ButtonNames::kShop, "Paddles", {{0.5f, 0.5f}, {700.0f, 150.0f}, {0.0f, -380.0f}},
               {ScreenStyle::kSecondary, ScreenStyle::kTitle, SpriteShape::Paddle, ScreenStyle::kButtonSize},
               [setting] { setting->OnShopClicked(); });
}

// Adds no close button to the window, so the answer is given with one of the two buttons below.
void QuitScreen(GameObject& root) {
    Window w = MakeWindow(root, {860.0f, 640.0f}, "Leave Corvella?");
    auto* quit = root.AddComponent<::QuitScreen>();
    Label(*w.panel, "Question", "Your best score stays saved.",
          {{0.5f, 0.5f}, {740.0f, 140.0f}, {0.0f, 40.0f}}, ScreenStyle::kBodySize, ScreenStyle::kBody);
    // Anchored to the panel's lower edge: the centre is 150 above it, so the button covers 75 to
    // 225. With centres at ±190 and a width of 340, the two buttons stand 40 apart.
    TextButton(*w.panel, ButtonNames::kQuitNo, "Stay", {{0.5f, 0.0f}, {340.0f, 150.0f}, {-190.0f, 150.0f}},
               {ScreenStyle::kAccent, ScreenStyle::kAccentText}, [quit] { quit->NoClicked(); });
    TextButton(*w.panel, ButtonNames::kQuitYes, "Quit", {{0.5f, 0.0f}, {340.0f, 150.0f}, {190.0f, 150.0f}},
               {ScreenStyle::kNegative, ScreenStyle::kTitle}, [quit] { quit->YesClicked(); });
}
}  // namespace

std::span<const Entry> MenuScreens() {
    // Must be static: the span holds a pointer to these entries and no copy of them.
    static constexpr Entry kScreens[] = {
        {ScreenNames::kMenuScreen, MenuScreen},
        {ScreenNames::kSetting, Setting},
        {ScreenNames::kQuitScreen, QuitScreen},
    };
    return kScreens;
}
}  // namespace ScreenRecipes
