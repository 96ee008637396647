// What the screens show over the play field: the help screen with every thing a release can
// throw as play shows it, an opaque game-over screen, and a HUD above the field whose labels
// nothing enters under.
#include <algorithm>
#include <string>

#include "GameSceneFixture.h"
#include "content/screens/ControlTexts.h"
#include "content/screens/ScreenParts.h"
#include "content/screens/ScreenRecipes.h"
#include "platform/Template.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "playfield/PowerUpKinds.h"
#include "screens/GameManager.h"
#include "screens/ScreenKinds.h"

namespace {
using gamescene::GameScene;
using gamescene::PhoneGameScene;

// Builds one copy of each power-up template of the level and compares its renderers with the
// pictures on the help screen. The two are matched by name alone: a template named X needs a help
// object "Pickup_X" with the children "Body" and "Icon", so renaming either side fails here.
TEST_F(GameScene, HelpShowsEveryThrownThingWithTheColourAndMarkItCarriesInPlay) {
    GameManager::instance->OnHelp();
    GameObject* help = GameManager::instance->GetUIScreen(ScreenNames::kHelpScreen);
    ASSERT_NE(help, nullptr);
    Scene& scene = engine.CurrentScene();
    // The loop below walks the level's list, so a kind missing from that list would go unnoticed
    // without this count.
    ASSERT_EQ(level->powerupsPrefabs.size(), PowerUpKinds::kAll.size());
    for (const Template* power : level->powerupsPrefabs) {
        ASSERT_NE(power, nullptr);
        // A built copy is measured, so the colour and shape compared are those its components
        // carry in the scene.
        GameObject& thrown = scene.Instantiate(*power, nullptr);
        const SpriteRenderer* body = thrown.GetComponent<SpriteRenderer>();
        // The child that carries the mark may go by either name; "Icon" wins when both exist.
        GameObject* markObject =
            thrown.FindChild("Icon") != nullptr ? thrown.FindChild("Icon") : thrown.FindChild("Mark");
        ASSERT_NE(body, nullptr) << power->name;
        ASSERT_NE(markObject, nullptr) << power->name;
        const SpriteRenderer* mark = markObject->GetComponent<SpriteRenderer>();

        GameObject* picture = help->FindInSubtree("Pickup_" + power->name);
        ASSERT_NE(picture, nullptr) << "no help for " << power->name;
        const Image* helpBody = picture->FindChild("Body")->GetComponent<Image>();
        const Image* helpMark = picture->FindChild("Icon")->GetComponent<Image>();
        EXPECT_EQ(helpBody->color, body->color) << power->name;
        EXPECT_EQ(helpBody->shape, body->shape) << power->name;
        EXPECT_EQ(helpMark->shape, mark->shape) << power->name;
        EXPECT_EQ(helpMark->color, mark->color) << power->name;
        scene.Destroy(thrown);
    }
    // One line of text for each, beside its picture.
    int lines = 0;
    // Only children named "PowerText" count. One line too few or too many fails against the size
    // of the kinds table, and a line without text fails on its own.
    for (GameObject* child : help->FindInSubtree("Panel")->Children()) {
        if (child->name == "PowerText") {
            ++lines;
            EXPECT_FALSE(child->GetComponent<Text>()->GetText().empty());
        }
    }
    EXPECT_EQ(lines, static_cast<int>(PowerUpKinds::kAll.size()));
}
// The game over is raised directly, with no level lost first, and 1.5 seconds (90 frames) then
// pass for the screen to come up.
TEST_F(GameScene, GameOverScreenCoversThePlayFieldWithAnOpaquePanel) {
    StartGame();
    EventManager::GetInstance()->CallGameOver();
    Run(1.5);
    GameObject* over = GameManager::instance->GetUIScreen(ScreenNames::kGameOverScreen);
    ASSERT_NE(over, nullptr);
    ASSERT_TRUE(over->ActiveInHierarchy());
    const Image* panel = over->GetComponent<Image>();
    ASSERT_NE(panel, nullptr);
    // Alpha must be exactly 1, because even a slightly lower value would let the field shine
    // through.
    EXPECT_EQ(panel->color.a, 1.0f);
    EXPECT_EQ(panel->shape, SpriteShape::Rect);
    const RectTransform* rect = over->GetComponent<RectTransform>();
    // Anchors at (0,0) and (1,1) tie the panel to opposite corners of its parent, so it follows
    // the parent's size.
    EXPECT_EQ(rect->anchorMin, (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(rect->anchorMax, (Vec2{1.0f, 1.0f}));
}

// Finds the lowest edge of the HUD in picture pixels, then projects the top of a thrown power-up
// at the spawn point into the same pixels and asks that it lies further down. The second half
// checks the drawing order and that the band is opaque.
TEST_F(PhoneGameScene, BallsAndPowerUpsEnterBelowTheLabelsAndPauseButtonAndTheHudDrawsOverTheField) {
    StartGame();
    Frames(2);
    EventSystem& ui = EventSystem::Current();
    float hudBottom = 0.0f;  // picture pixels from the top
    int parts = 0;
    for (const UiNode& node : ui.BuildLayout()) {
        // Walks from each laid-out node up through its parents, so a text or picture nested inside
        // a named group counts as part of it. The break counts a node once, even when several of
        // its ancestors have a listed name.
        for (const GameObject* o = node.object; o != nullptr; o = o->Parent()) {
            const std::string& n = o->name;
            if (n == std::string(ScreenParts::kLevelNum) + "Group" ||
                n == std::string(ScreenParts::kBestTxt) + "Group" || n == ButtonNames::kPause ||
                n == "HudBar") {
                // Pixels grow downwards, so a part's lower edge is its y plus its height, and the
                // largest such value is the bottom of the whole HUD.
                hudBottom = std::max(hudBottom, node.draw.rect.y + node.draw.rect.height);
                ++parts;
                break;
            }
        }
    }
    // Guards the comparison below: if the objects were renamed, nothing would match, hudBottom
    // would stay 0 and almost any spawn height would pass.
    ASSERT_GE(parts, 6) << "two captions, two numbers, the pause button and the band behind them";
    // The largest thing released there is a power-up, 0.22 across its radius.
    const Vec3 spawn = level->ballSpawnPos->Position();
    // The power-up's centre is at the spawn point, so its top edge is 0.22 world units above it. A
    // greater y is lower in the picture, hence the "greater than" check.
    const float topOfPickup = Camera::main->WorldToScreenPoint({spawn.x, spawn.y + 0.22f, 0.0f}).y;
    EXPECT_GT(topOfPickup, hudBottom);
    // The game-play screen's canvas is drawn after the world.
    const Canvas* canvas = game->GamePlayScreen->GetComponentInParent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_GE(canvas->sortingOrder, 0);
    // The band is opaque: nothing of the field shows through it between the labels, whatever
    // flies up there (the field itself reaches the top; only the picture is covered).
    GameObject* band = game->GamePlayScreen->FindInSubtree("HudBar");
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->GetComponent<Image>()->color.a, 1.0f);
    const std::vector<UiNode>& nodes = ui.BuildLayout();
    // The first BehindWorldCount() nodes of the layout are the ones drawn before the world. None
    // of them may be the game-play screen or lie anywhere below it.
    for (std::size_t i = 0; i < ui.BehindWorldCount(); ++i) {
        for (const GameObject* o = nodes[i].object; o != nullptr; o = o->Parent()) {
            EXPECT_NE(o, game->GamePlayScreen) << "drawn behind the world: " << nodes[i].object->name;
        }
    }
}
}  // namespace

// Runs over the rows of the screen table, so a new row is covered without changing this test. For
// each row the template is loaded by prefix plus name, built, searched for its main button and
// destroyed again.
TEST_F(GameScene, EveryScreenOfTheTableHasATemplateAMainButtonAndABackKeyThatLeadsToAScreen) {
    Scene& scene = engine.CurrentScene();
    for (const ScreenKind& kind : ScreenKinds::kAll) {
        SCOPED_TRACE(kind.name);
        const Template* recipe = Resources::Load(std::string(ScreenNames::kTemplatePrefix) + kind.name);
        ASSERT_NE(recipe, nullptr)
            << "no template; a screen's recipe is listed at the end of its file in content/screens/";
        GameObject& screen = scene.Instantiate(*recipe, nullptr);
        GameObject* button = screen.FindInSubtree(kind.mainButton);
        ASSERT_NE(button, nullptr) << "no main button " << kind.mainButton;
        EXPECT_NE(button->GetComponent<Button>(), nullptr) << kind.mainButton;
        // The two sides must agree in both directions: a back key that closes needs a screen to go
        // to, and any other kind of back key must not name one.
        EXPECT_EQ(kind.back == BackKey::Close, kind.backTo != nullptr);
        if (kind.backTo != nullptr) {
            // The target of the back key must itself be a row of the table, or the key would lead
            // to an unknown name.
            EXPECT_NE(ScreenKinds::Find(kind.backTo), nullptr) << kind.backTo;
        }
        scene.Destroy(screen);
    }
    // Shows that Find does return null for an unknown name, without which the check on backTo
    // would prove nothing.
    EXPECT_EQ(ScreenKinds::Find("NoSuchScreen"), nullptr);
}

// Checks the match in both directions without an engine or a scene. The count catches a missing
// recipe (0) as well as one listed twice (2), and the second loop catches a recipe whose screen
// has no row.
TEST(ScreenRecipes, EveryRowOfTheScreenTableHasExactlyOneRecipeAndEveryRecipeARow) {
    const std::vector<ScreenRecipes::Entry> recipes = ScreenRecipes::All();
    for (const ScreenKind& kind : ScreenKinds::kAll) {
        const auto count = std::count_if(recipes.begin(), recipes.end(), [&](const ScreenRecipes::Entry& e) {
            return std::string(e.screen) == kind.name;
        });
        EXPECT_EQ(count, 1) << kind.name
                            << ": list its recipe once, at the end of its file in content/screens/";
    }
    for (const ScreenRecipes::Entry& e : recipes) {
        EXPECT_NE(ScreenKinds::Find(e.screen), nullptr)
            << e.screen << " has a recipe but no row in screens/ScreenKinds.h";
        EXPECT_NE(e.recipe, nullptr) << e.screen;
    }
}

// The tutorial and help name every way to play, from the one table of controls: the mouse and
// a finger, the arrow keys and A/D, a pad, and on the help screen Escape and F11 too.
TEST_F(GameScene, TheTutorialAndHelpNameTheMouseTheKeysAndThePadFromOneTable) {
    Scene& scene = engine.CurrentScene();
    const struct {
        const char* screen;
        const char* label;
        std::string text;
        std::vector<const char*> names;
    } cases[] = {
        {ScreenNames::kTutorial,
         "Steps",
         ControlTexts::TutorialSteps(),
         {"mouse", "finger", "arrow keys", "A/D", "pad"}},
        {ScreenNames::kHelpScreen,
         "Controls",
         ControlTexts::HelpControls(),
         {"mouse", "finger", "arrow keys", "A/D", "pad", "Escape", "F11"}},
    };
    // Each case is checked twice: the label built from the template must equal the text from
    // ControlTexts, and that text must contain each listed name. The first keeps a template from
    // having wording of its own, the second keeps a control from dropping out of the shared text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        GameObject& screen = scene.Instantiate(
            *Resources::Load(std::string(ScreenNames::kTemplatePrefix) + c.screen), nullptr);
        GameObject* label = screen.FindInSubtree(c.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetComponent<Text>()->GetText(), c.text);
        for (const char* name : c.names) EXPECT_NE(c.text.find(name), std::string::npos) << name;
        // Wording that speaks to touch players alone must not appear in either text.
        EXPECT_EQ(c.text.find("Put a finger"), std::string::npos);
    }
}

// The menu shows the best score as the game-over screen does, with the same default, anew
// each time it is shown.
TEST_F(GameScene, TheMenuShowsTheStoredBestEachTimeItIsShown) {
    GameObject* menu = engine.CurrentScene().Find(ScreenNames::kMenuScreen);
    ASSERT_NE(menu, nullptr);
    GameObject* best = menu->FindInSubtree(ScreenParts::kMenuBestTxt);
    ASSERT_NE(best, nullptr);
    // The fixture stores only the tutorial flag, so this is the default shown when there is no
    // stored best score.
    EXPECT_EQ(best->GetComponent<Text>()->GetText(), "BEST 10") << "nothing stored yet";
    store.SetInt(StoredKeys::kHighScore, 320);
    // No frame runs between switching the menu on and reading the label, so the refresh has to
    // happen within SetActive(true) itself.
    menu->SetActive(false);
    menu->SetActive(true);
    EXPECT_EQ(best->GetComponent<Text>()->GetText(), "BEST 320");
}
