// The screens of a game: the game-play screen, pause, the first-game tutorial, the
// second-chance offer and game over.

#include "content/screens/ControlTexts.h"
#include "content/screens/PaddleDragHint.h"
#include "content/screens/PaddleLooks.h"
#include "content/screens/ScreenParts.h"
#include "content/screens/ScreenRecipes.h"
#include "content/screens/ScreenStyle.h"
#include "content/screens/ScreenWidgets.h"
#include "platform/GameObject.h"
#include "platform/anim/Animator.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"
#include "screens/GameOver.h"
#include "screens/GreetingText.h"
#include "screens/PauseScreen.h"
#include "screens/ScreenKinds.h"
#include "screens/Tutorial.h"

using namespace ScreenWidgets;

namespace {
// These two state names are used in this file alone; the idle state and the parameter of the
// new-best mark come from GameOver, so that both sides use the same strings.
constexpr const char* kMarkShownState = "Shown";
constexpr const char* kGreetingState = "Greeting";
/// Canvas units from the top: the spawn point of the play field lies below it.
constexpr float kHudBarHeight = 230.0f;
/// Opaque: balls, power-ups and bullets fly up under it and are hidden there, so the labels and
/// the pause button always stand on the same dark ground.
constexpr Color kHudBar{0.04f, 0.05f, 0.11f, 1.0f};
/// The greeting's whole showing in game seconds: pop, hold, fade.
constexpr float kGreetingSeconds = 2.2f;

// The new-best mark: hidden in "Idle", popping in and pulsing while "HighScore" is true.
Animator& AddNewBestMark(GameObject& parent) {
    // Covers y = 465 to 575, between the game-over card, which ends at 440, and the title, which
    // begins at 600.
    GameObject& mark = Node(parent, ScreenParts::kNewBest, {{0.5f, 0.5f}, {520.0f, 110.0f}, {0.0f, 520.0f}});
    // The face sits on the mark itself and the star and text are its children, so scaling the mark
    // scales all three.
    auto* face = mark.AddComponent<Image>();
    face->color = ScreenStyle::kPositive;
    face->shape = SpriteShape::Capsule;
    // A touch on the mark is not caught by its face.
    face->raycastTarget = false;
    Shape(mark, "Star", {{0.0f, 0.5f}, {70.0f, 70.0f}, {70.0f, 0.0f}}, ScreenStyle::kTitle,
          SpriteShape::Star);
    Label(mark, "Text", "NEW BEST!", {{0.5f, 0.5f}, {400.0f, 110.0f}, {35.0f, 0.0f}},
          ScreenStyle::kButtonSize, ScreenStyle::kTitle, true);
    // Carries the alpha of the whole mark, children included, for the two states below.
    mark.AddComponent<CanvasGroup>();
    auto* anim = mark.AddComponent<Animator>();
    anim->unscaledTime = true;
    AnimatorState idle{.name = GameOver::kIdleState};
    // A single key at 0 holds the mark invisible for as long as this state lasts, though the
    // object stays active.
    idle.alpha = {{0.0f, 0.0f}};
    anim->AddState(std::move(idle));
    // The loop lasts exactly as long as the scale curve, which starts and ends at 1.0, so it
    // repeats without a jump; the peak of 1.08 comes halfway, at 0.6 s.
    AnimatorState shown{.name = kMarkShownState, .duration = 1.2f, .loop = true};
    shown.alpha = {{0.0f, 1.0f}};
    shown.scale = {{0.0f, 1.0f}, {0.6f, 1.08f}, {1.2f, 1.0f}};
    anim->AddState(std::move(shown));
    anim->AddBool(GameOver::kHighScoreParameter);
    anim->AddTransition({.from = GameOver::kIdleState,
                         .to = kMarkShownState,
                         .parameter = GameOver::kHighScoreParameter,
                         .value = true});
    // The way back: lowering the flag hides the mark again, so a later game-over showing can start
    // without it.
    anim->AddTransition({.from = kMarkShownState,
                         .to = GameOver::kIdleState,
                         .parameter = GameOver::kHighScoreParameter,
                         .value = false});
    // Handed back so the game-over screen can keep the animator and set its flag.
    return *anim;
}

// A caption over a number, as the game-play screen's top bar and the game-over card show them.
Text& Counter(GameObject& parent, const char* caption, const char* name, const Place& place, int numberSize,
              Color numberColor) {
    // The group takes the name with "Group" added, such as "LevelNumGroup", which leaves the plain
    // name "LevelNum" to the number label for whoever looks it up.
    GameObject& group = Node(parent, std::string(name) + "Group", place);
    // The caption takes the top 60 units of the group, so `place.size.y` must be greater than 60
    // for the number to have any room.
    Label(group, "Caption", caption, {{0.5f, 1.0f}, {place.size.x, 60.0f}, {0.0f, -30.0f}},
          ScreenStyle::kSmallSize, ScreenStyle::kMuted, true);
    // The number fills what the caption leaves. For the level counter, 170 high, that is 110
    // units, centred 55 above the lower edge. The "0" stands until the returned label is given
    // another text.
    return Label(group, name, "0",
                 {{0.5f, 0.0f}, {place.size.x, place.size.y - 60.0f}, {0.0f, (place.size.y - 60.0f) * 0.5f}},
                 numberSize, numberColor, true);
}
}  // namespace

namespace ScreenRecipes {
namespace {
// Adds no screen component of its own: the pause button calls the play controller directly, and
// the labels carry names from ScreenParts by which they can be found.
void GamePlayScreen(GameObject& root) {
    OpenScreenRoot(root);
    // An opaque band behind the level and best labels and the pause button. Balls fly up
    // there: the field is not cut short (its walls, and so the play and the seeded games, stay
    // as they are), the picture of it is. The greeting, on this screen too, is drawn over the
    // field as well.
    Shape(root, "HudBar", {{0.5f, 1.0f}, {1080.0f, kHudBarHeight}, {0.0f, -kHudBarHeight * 0.5f}}, kHudBar,
          SpriteShape::Rect)
        .raycastTarget = false;
    // The counters and the pause button have to stay within the band's 230 units. Measured down
    // from the top edge, this one covers 35 to 185, the level 35 to 205 and the pause button 45 to
    // 175.
    Counter(root, "BEST", ScreenParts::kBestTxt, {{0.0f, 1.0f}, {260.0f, 150.0f}, {170.0f, -110.0f}}, 60,
            ScreenStyle::kTitle);
    Counter(root, "LEVEL", ScreenParts::kLevelNum, {{0.5f, 1.0f}, {300.0f, 170.0f}, {0.0f, -120.0f}}, 80,
            ScreenStyle::kAccent);
    IconButton(root, ButtonNames::kPause, SpriteShape::Pause, "",
               {{1.0f, 1.0f}, {130.0f, 130.0f}, {-110.0f, -110.0f}}, ScreenStyle::kPanelInset,
               ScreenStyle::kTitle, [] {
                   // The controller is looked up at the click and not captured here, so the button
                   // holds no pointer that could go stale; without a controller a click does
                   // nothing.
                   if (GamePlayController::instance != nullptr) GamePlayController::instance->Pause();
               });

    GameObject& greeting =
        Node(root, ScreenParts::kGreetingTxt, {{0.5f, 0.5f}, {1000.0f, 220.0f}, {0.0f, 420.0f}});
    auto* text = greeting.AddComponent<RichText>();
    text->fontSize = 110;
    text->bold = true;
    text->color = ScreenStyle::kTitle;
    // The dark outline keeps the white letters readable over the moving, coloured field behind
    // them.
    text->outlineWidth = 6.0f;
    text->outlineColor = Color::Rgb8(20, 20, 40);
    // The greeting lies over the play field, so it must not catch touches meant for what is
    // beneath it.
    text->raycastTarget = false;
    greeting.AddComponent<GreetingText>();
    // Pops in, holds about 1.5 s of game time, fades, and then hides itself.
    greeting.AddComponent<CanvasGroup>();
    // Runs on game time, as `unscaledTime` is not set here, unlike on the new-best mark.
    AnimatorState show{.name = kGreetingState, .duration = kGreetingSeconds};
    // Overshoots to 1.15 at 0.18 s and settles at 1.0 by 0.3 s. The fade starts at 1.8 s, which
    // gives the 1.5 s of hold, and the last alpha key sits at the state's end.
    show.scale = {{0.0f, 0.3f}, {0.18f, 1.15f}, {0.3f, 1.0f}};
    show.alpha = {{0.0f, 0.0f}, {0.12f, 1.0f}, {1.8f, 1.0f}, {kGreetingSeconds, 0.0f}};
    // Sent when the state ends, for the GreetingText on this same object. Without it the greeting
    // would stay active after fading out.
    show.endMessage = GreetingText::kDeactivate;
    greeting.AddComponent<Animator>()->AddState(std::move(show));
    // Switched off last, once all its components are in place.
    greeting.SetActive(false);
}

// The close button and "Resume" call different methods of the component, OnClose and OnResume, so
// a change to one does not carry over to the other.
void PauseScreen(GameObject& root) {
    Window w = MakeWindow(root, {860.0f, 960.0f}, "Paused");
    auto* pause = root.AddComponent<::PauseScreen>();
    CloseButton(*w.panel, ButtonNames::kClose, [pause] { pause->OnClose(); });
    // One entry per button, shown from top to bottom in this order; a further choice needs just an
    // entry here and room in the panel.
    const struct {
        const char* name;
        const char* caption;
        SpriteShape icon;
        Color fill;
        Color text;
        void (::PauseScreen::*handler)();
    } buttons[] = {
        {ButtonNames::kResume, "Resume", SpriteShape::Play, ScreenStyle::kAccent, ScreenStyle::kAccentText,
         &::PauseScreen::OnResume},
        {ButtonNames::kRestartFromPause, "Restart", SpriteShape::Restart, ScreenStyle::kSecondary,
         ScreenStyle::kTitle, &::PauseScreen::Restart},
        {ButtonNames::kExit, "Main menu", SpriteShape::Home, ScreenStyle::kSecondary, ScreenStyle::kTitle,
         &::PauseScreen::OnExit},
    };
    // Three buttons of 160 stand at y = 160, −50 and −260 with gaps of 50. The last ends at −340,
    // above the panel's lower edge at −480; a fourth would end at −550, outside it.
    float y = 160.0f;
    for (const auto& b : buttons) {
        // The lambda copies the method pointer, since `buttons` is gone once the recipe returns,
        // and calls it on the component held by the root.
        TextButton(*w.panel, b.name, b.caption, {{0.5f, 0.5f}, {620.0f, 160.0f}, {0.0f, y}},
                   {b.fill, b.text, b.icon, ScreenStyle::kButtonSize},
                   [pause, h = b.handler] { (pause->*h)(); });
        y -= 210.0f;
    }
}

// Has no close button in the corner; the window is left through "Got it!" at the bottom.
void Tutorial(GameObject& root) {
    Window w = MakeWindow(root, {920.0f, 1220.0f}, "Drag to play");
    auto* tutorial = root.AddComponent<::Tutorial>();
    GameObject& panel = *w.panel;

    Label(panel, "Steps", ControlTexts::TutorialSteps(), {{0.5f, 0.5f}, {820.0f, 220.0f}, {0.0f, 300.0f}},
          ScreenStyle::kBodySize - 4, ScreenStyle::kBody);

    // The demonstration area. It holds the still parts, ball and arrows, directly, and the moving
    // ones under "Hand".
    GameObject& stage = Node(panel, "Stage", {{0.5f, 0.5f}, {820.0f, 420.0f}, {0.0f, -20.0f}});
    auto* floor = stage.AddComponent<Image>();
    floor->color = ScreenStyle::kPanelInset;
    floor->shape = SpriteShape::RoundedRect;
    floor->roundness = 0.15f;
    floor->raycastTarget = false;
    Shape(stage, "Ball", {{0.5f, 0.5f}, {54.0f, 54.0f}, {-120.0f, 120.0f}}, ScreenStyle::kTitle,
          SpriteShape::Circle);
    Shape(stage, "Arrows", {{0.5f, 1.0f}, {150.0f, 90.0f}, {0.0f, -70.0f}}, ScreenStyle::kAccent,
          SpriteShape::ArrowsWide);
    // Placed at x = 0, because the drag hint sways around zero and would overwrite any other x.
    GameObject& hand = Node(stage, "Hand", {{0.5f, 0.5f}, {300.0f, 260.0f}, {0.0f, -20.0f}});
    // Moves this node, so the paddle, finger and ring below travel together. At the full sway of
    // 220 the paddle, 140 to each side, reaches 360 and stays inside the stage's edge at 410.
    hand.AddComponent<PaddleDragHint>();
    PaddlePicture(hand, "Paddle", kPaddleLooks[0], {{0.5f, 0.5f}, {280.0f, 50.0f}, {0.0f, -10.0f}});
    Shape(hand, "Finger", {{0.5f, 0.5f}, {96.0f, 96.0f}, {0.0f, -85.0f}}, Color{1.0f, 1.0f, 1.0f, 0.35f},
          SpriteShape::Circle);
    // Shares the finger's centre; at 130 across against 96 it shows as a ring around it.
    Shape(hand, "Touch", {{0.5f, 0.5f}, {130.0f, 130.0f}, {0.0f, -85.0f}}, ScreenStyle::kAccent,
          SpriteShape::Ring);

    // Ends at y = −390. The button below, anchored to the lower edge, has its top at −415, so 25
    // units stay free between them.
    Label(panel, "Goal", "Keep the balls in play and knock the box's number down to 0.",
          {{0.5f, 0.5f}, {800.0f, 140.0f}, {0.0f, -320.0f}}, ScreenStyle::kBodySize, ScreenStyle::kBody);
    TextButton(panel, ButtonNames::kTutorialClose, "Got it!",
               {{0.5f, 0.0f}, {520.0f, 150.0f}, {0.0f, 120.0f}},
               {ScreenStyle::kAccent, ScreenStyle::kAccentText, SpriteShape::Check, ScreenStyle::kButtonSize},
               [tutorial] { tutorial->Close(); });
}

// Like the game-play screen, adds no component: both answers go straight to the level controller.
void RewardScreen(GameObject& root) {
    Window w = MakeWindow(root, {900.0f, 1080.0f}, "Second chance?");
    GameObject& panel = *w.panel;
    Shape(panel, "VideoBadge", {{0.5f, 0.5f}, {200.0f, 200.0f}, {0.0f, 230.0f}}, ScreenStyle::kAccent,
          SpriteShape::Circle);
    // Set 10 units to the right of the badge's centre, since a play triangle has its weight on the
    // left and would look off-centre otherwise.
    Shape(panel, "VideoIcon", {{0.5f, 0.5f}, {110.0f, 110.0f}, {10.0f, 230.0f}}, ScreenStyle::kAccentText,
          SpriteShape::Play);
    Label(panel, "Offer",
          "Watch a short video to play this level again: every ball comes back and the box keeps its number.",
          {{0.5f, 0.5f}, {780.0f, 220.0f}, {0.0f, 10.0f}}, ScreenStyle::kBodySize, ScreenStyle::kBody);
    // Measured up from the panel's lower edge, this button covers 255 to 405 and the refusal 85 to
    // 215, so 40 units separate them.
    TextButton(
        panel, ButtonNames::kYesReward, "Watch video", {{0.5f, 0.0f}, {620.0f, 150.0f}, {0.0f, 330.0f}},
        {ScreenStyle::kAccent, ScreenStyle::kAccentText, SpriteShape::Play, ScreenStyle::kButtonSize}, [] {
            // Looked up at the click, so the window can be built before a level controller exists;
            // with none present the click is ignored.
            if (LevelPlayController::instance != nullptr) LevelPlayController::instance->YesReward();
        });
    TextButton(panel, ButtonNames::kNoReward, "No thanks", {{0.5f, 0.0f}, {620.0f, 130.0f}, {0.0f, 150.0f}},
               {ScreenStyle::kSecondary, ScreenStyle::kTitle, SpriteShape::Rect, ScreenStyle::kBodySize}, [] {
                   if (LevelPlayController::instance != nullptr) LevelPlayController::instance->NoReward();
               });
}

void GameOverScreen(GameObject& root) {
    ScreenRoot(root, ScreenStyle::kGameOverBackground);
    auto* over = root.AddComponent<GameOver>();
    // Everything but the background goes under this node, so a transition can move the content
    // while the opaque backdrop stays in place.
    GameObject& content = Fill(root, ScreenParts::kContent);
    Label(content, "Title", "Game Over", {{0.5f, 0.5f}, {1000.0f, 200.0f}, {0.0f, 700.0f}}, 130,
          ScreenStyle::kTitle, true);
    // The component keeps a pointer to the mark's animator, which lives under the same root.
    over->anim = &AddNewBestMark(content);

    // 720 high: measured from its centre, the score ends at −5, the divider lies at −60 and the
    // best score begins at −100, so the three do not touch.
    GameObject& card = Node(content, "Card", {{0.5f, 0.5f}, {800.0f, 720.0f}, {0.0f, 80.0f}});
    PanelFace(card).raycastTarget = false;
    // The score hangs from the card's top edge and the best score stands on its lower edge;
    // changing the card's height moves them apart or together, while the divider stays at its
    // offset from the centre.
    over->scoreTxt = &Counter(card, "SCORE", "ScoreTxt", {{0.5f, 1.0f}, {700.0f, 330.0f}, {0.0f, -200.0f}},
                              180, ScreenStyle::kAccent);
    Shape(card, "Divider", {{0.5f, 0.5f}, {600.0f, 6.0f}, {0.0f, -60.0f}}, ScreenStyle::kPanelInset,
          SpriteShape::Capsule);
    over->highScoreTxt = &Counter(card, "BEST", "HighScoreTxt",
                                  {{0.5f, 0.0f}, {700.0f, 220.0f}, {0.0f, 150.0f}}, 90, ScreenStyle::kTitle);

    // The three buttons leave equal gaps of 100: this one ends at x = −215, the larger middle one
    // covers −115 to 115, and the last begins at 215.
    IconButton(content, ButtonNames::kHome, SpriteShape::Home, "Home",
               {{0.5f, 0.5f}, {170.0f, 170.0f}, {-300.0f, -560.0f}}, ScreenStyle::kSecondary,
               ScreenStyle::kTitle, [over] { over->OnHomeClicked(); });
    IconButton(content, ButtonNames::kRestart, SpriteShape::Restart, "Play again",
               {{0.5f, 0.5f}, {230.0f, 230.0f}, {0.0f, -560.0f}}, ScreenStyle::kAccent,
               ScreenStyle::kAccentText, [over] { over->OnRestart(); });
    IconButton(content, ButtonNames::kShare, SpriteShape::Share, "Share",
               {{0.5f, 0.5f}, {170.0f, 170.0f}, {300.0f, -560.0f}}, ScreenStyle::kSecondary,
               ScreenStyle::kTitle, [over] { over->ShareButton(); });
    // Parented to the content, not the root, so these buttons move with the rest of the screen.
    ReplayButtons(content, -830.0f);
}
}  // namespace

std::span<const Entry> PlayScreens() {
    // Kept in static storage, as the caller receives a view of the table and reads it after this
    // function has returned.
    static constexpr Entry kScreens[] = {
        {ScreenNames::kGamePlayScreen, GamePlayScreen},
        {ScreenNames::kPauseScreen, PauseScreen},
        {ScreenNames::kTutorial, Tutorial},
        {ScreenNames::kRewardScreen, RewardScreen},
        {ScreenNames::kGameOverScreen, GameOverScreen},
    };
    return kScreens;
}
}  // namespace ScreenRecipes
