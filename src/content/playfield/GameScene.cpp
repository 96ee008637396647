/*
 * Assembles the playable scene as a graph of objects and hands each controller pointers to the
 * parts it drives. The helpers each build one group, mostly as root objects, and return or store
 * what the controllers need; BuildGameScene calls them in dependency order. The two controllers
 * are created early because the paddle, bridge, backgrounds and labels are written into their
 * fields as they are built. Things that appear later in play, such as the bridge, helper paddle
 * and game-play screen, are built now but left inactive, so showing one is a matter of activating
 * it.
 */
#include "content/playfield/GameScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/SoundManager.h"
#include "content/Clips.h"
#include "content/playfield/PlayFieldLayout.h"
#include "content/playfield/PlayTemplates.h"
#include "content/playfield/SceneKit.h"
#include "content/screens/PaddleLooks.h"
#include "content/screens/ScreenParts.h"
#include "platform/Engine.h"
#include "platform/Template.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Notice.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "playfield/BottomArea.h"
#include "playfield/GamePlayController.h"
#include "playfield/HelperPaddle.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Paddle.h"
#include "playfield/SetBoundaryPosition.h"
#include "playfield/SpriteOutline.h"
#include "playfield/Tags.h"
#include "screens/GameManager.h"
#include "screens/ScreenKinds.h"
#include "services/ShareScreenScript.h"
#include "services/googlePlayScript.h"

namespace {
namespace L = PlayFieldLayout;
namespace C = PlayFieldColors;

// Below PlayFieldLayout::kOrderWind (-5), the lowest order of the world, so the backgrounds stay
// behind all of it.
constexpr int kBackgroundSortingOrder = -10;
/// Characters of the longest notice shown in play (an achievement's banner) without new storage.
constexpr std::size_t kNoticeRoom = 160;
// Both the length of the shrink state and the time of its last keys. It has to stay above 0.15,
// the latest inner key, or the keys would no longer be in rising order.
constexpr float kShrinkFlashSeconds = 0.45f;

/// The greetings of every fifth level.
const std::vector<std::string> kGreetings = {
    "<b>Great job!</b>",
    "<color=#ffd54f>Awesome!</color>",
    "<b>Well done!</b>",
    "<color=#80deea>Unstoppable!</color>",
    "<b><color=#a5d6a7>Fantastic!</color></b>",
    "Keep it up!",
    "<color=#ff8a80>On fire!</color>",
};

// Adds a component instead of looking one up, so call it once per object.
RectTransform& Rect(GameObject& o) {
    return *o.AddComponent<RectTransform>();
}

// The position is local to the parent, which BuildWalls leaves at the origin. With drawn false the
// wall still has its collider and tag but no sprite.
GameObject& Wall(GameObject& parent, std::string name, Vec3 at, Vec2 size, bool drawn) {
    GameObject& wall = SceneKit::Child(parent, std::move(name), at);
    wall.tag = Tags::kBoundary;
    if (drawn) SceneKit::Sprite(wall, SpriteShape::Rect, size, C::kWall, L::kOrderWall);
    SceneKit::Box(wall, size, SceneKit::Material(1.0f));
    return wall;
}

// The side posts are centred at x = ±2.8125 (5.625 / 2) and are 0.2 wide, so their inner faces
// stand at ±2.7125. The top edge is centred at 5.05 and is 0.1 high, so its lower face lies at
// 5.0, exactly the top of the camera's view; it and the bottom edge are outside the view and need
// no sprite.
SetBoundaryPosition& BuildWalls(Scene& scene) {
    GameObject& walls = SceneKit::Root(scene, "Walls");
    auto* boundary = walls.AddComponent<SetBoundaryPosition>();
    boundary->left = &Wall(walls, "Left", {-L::kEdgeSize.x / 2, 0.0f, 0.0f}, L::kSideWallSize, true);
    boundary->right = &Wall(walls, "Right", {L::kEdgeSize.x / 2, 0.0f, 0.0f}, L::kSideWallSize, true);
    boundary->up = &Wall(walls, "Up", {0.0f, L::kTopWallY, 0.0f}, L::kEdgeSize, false);
    boundary->down = &Wall(walls, "Down", {0.0f, L::kBottomWallY, 0.0f}, L::kEdgeSize, false);
    return *boundary;
}

/// At every shrink the look flashes white and pulses, wide then narrow, back to its size:
/// the player sees the paddle get smaller.
void AddShrinkFlash(GameObject& look, Color color) {
    auto* anim = look.AddComponent<Animator>();
    anim->AddState(AnimatorState{.name = "Idle"});
    AnimatorState shrink{.name = Paddle::kShrinkState, .duration = kShrinkFlashSeconds};
    // White holds until 0.12 s and then blends to the colour passed in, which has to be the
    // sprite's own colour or the look would end the flash tinted differently.
    shrink.color = {{0.0f, Color::White()}, {0.12f, Color::White()}, {kShrinkFlashSeconds, color}};
    // The look is a child of the paddle, so its scale multiplies the paddle's. The first key
    // undoes a shrink just applied to the parent: with a factor of 0.8 it would be 1.25, and 0.8 ×
    // 1.25 = 1 shows the old size. It then dips to 0.9 and settles at 1, leaving the parent's
    // scale alone to decide the size.
    shrink.scale = {{0.0f, 1.0f / Paddle::kShrinkFactor}, {0.15f, 0.9f}, {kShrinkFlashSeconds, 1.0f}};
    anim->AddState(std::move(shrink));
}

Paddle& BuildPaddle(Scene& scene) {
    GameObject& root = SceneKit::Root(scene, "Paddle", L::kPaddlePosition);
    root.tag = Tags::kPaddle;
    root.layer = PlayFieldLayers::kPaddle;
    SceneKit::CodeMovedBody(root);
    // The collider sits on the root and not on the looks, so switching looks changes nothing in
    // the physics.
    SceneKit::Box(root, L::kPaddleSize, SceneKit::Material(0.0f));
    auto* paddle = root.AddComponent<Paddle>();
    paddle->startPos = L::kPaddlePosition;
    paddle->maxScaleX = L::kPaddleMaxScaleX;
    // The looks of the paddle selection's list, in its order.
    for (std::size_t i = 0; i < kPaddleLooks.size(); ++i) {
        const PaddleLook& look = kPaddleLooks[i];
        GameObject& o = SceneKit::Child(root, "PaddleLook_" + std::to_string(i));
        SceneKit::Sprite(o, look.shape, L::kPaddleSize, look.color, L::kOrderPaddle, look.roundness);
        if (look.outlined) o.AddComponent<SpriteOutline>(2.5f)->color = kPaddleOutline;
        AddShrinkFlash(o, look.color);
        // Just the first look starts active. The list is filled in step with kPaddleLooks, so an
        // index into one is valid for the other.
        o.SetActive(i == 0);
        paddle->paddles.push_back(&o);
    }
    // A child of the paddle, so it follows every move. At 0.35 above the centre it is 0.225 clear
    // of the top edge, as the paddle is 0.25 high.
    paddle->bulletSpawnPos = &SceneKit::Child(root, "BulletSpawnPoint", {0.0f, 0.35f, 0.0f});
    // A root object, so bullets placed under it are not dragged along or stretched by the paddle.
    paddle->bulletParent = &SceneKit::Root(scene, "Bullets");
    return *paddle;
}

// At 6.0 the bridge is wider than the 5.625 field and leaves no gap at the side walls. Its
// underside is at -4.48 and the floor's top at -4.55, so a falling ball meets the bridge before
// the floor.
GameObject& BuildBridge(Scene& scene) {
    GameObject& bridge = SceneKit::Root(scene, "Bridge", L::kBridgePosition);
    bridge.tag = Tags::kBridge;
    SceneKit::Sprite(bridge, SpriteShape::Capsule, L::kBridgeSize, C::kBridge, L::kOrderPaddle);
    bridge.AddComponent<SpriteOutline>(1.5f)->color = C::kOutline;
    SceneKit::Box(bridge, L::kBridgeSize, SceneKit::Material(0.0f));
    bridge.SetActive(false);
    return bridge;
}

GameObject& BuildHelperPaddle(Scene& scene) {
    const float y = L::kPaddlePosition.y;
    // The patrol points are roots, not children of the helper, since points that moved with it
    // could not be reached. At ±1.9 plus half its width of 0.55 the helper extends to ±2.45, short
    // of the walls' inner faces at ±2.7125.
    GameObject& left = SceneKit::Root(scene, "HelperPoint_0", {-L::kHelperPatrolX, y, 0.0f});
    GameObject& right = SceneKit::Root(scene, "HelperPoint_1", {L::kHelperPatrolX, y, 0.0f});
    GameObject& helper = SceneKit::Root(scene, "HelperPaddle", {0.0f, y, 0.0f});
    helper.tag = Tags::kHelperPaddle;
    helper.layer = PlayFieldLayers::kPaddle;
    SceneKit::Sprite(helper, SpriteShape::Capsule, L::kHelperPaddleSize, C::kHelperPaddle,
                     L::kOrderPaddle - 1);
    helper.AddComponent<SpriteOutline>(1.5f)->color = C::kOutline;
    SceneKit::CodeMovedBody(helper);
    SceneKit::Box(helper, L::kHelperPaddleSize, SceneKit::Material(0.0f));
    helper.AddComponent<HelperPaddle>()->points = {&left, &right};
    helper.SetActive(false);
    return helper;
}

void BuildBackgrounds(Scene& scene, GamePlayController& game) {
    GameObject& canvas = SceneKit::Root(scene, "Background");
    canvas.AddComponent<Canvas>()->sortingOrder = kBackgroundSortingOrder;
    Rect(canvas);
    Image* images[2] = {};
    for (int i = 0; i < 2; ++i) {
        GameObject& o = SceneKit::Child(canvas, i == 0 ? "Bg1" : "Bg2");
        Rect(o).Stretch();
        images[i] = o.AddComponent<Image>();
        images[i]->color = C::kBackgrounds[0];
        images[i]->raycastTarget = false;  // the play field's touches go to the paddle
        // One layer starts opaque and the other clear, both in the first colour, ready for the
        // controller to cross-fade between them.
        o.AddComponent<CanvasGroup>()->alpha = i == 0 ? 1.0f : 0.0f;
    }
    game.Bg1 = images[0];
    game.Bg2 = images[1];
    game.bgColors.assign(C::kBackgrounds.begin(), C::kBackgrounds.end());
}

/// The game-play screen, placed under the UI canvas from the start (inactive, as a screen not
/// yet shown) so that the level flow can write its labels and the game-state controller can
/// hand it over at game over.
GameObject* PlaceGamePlayScreen(GameObject& uiCanvas, GameManager& manager, LevelPlayController& level) {
    const std::string path = std::string(ScreenNames::kTemplatePrefix) + ScreenNames::kGamePlayScreen;
    const Template* screenTemplate = uiCanvas.GetScene().GetEngine().Templates().Find(path);
    // Without a registered template the result is null, and the level's labels and greetings stay
    // unset and no screen is added to the manager.
    if (screenTemplate == nullptr) return nullptr;
    GameObject& screen = uiCanvas.GetScene().Instantiate(*screenTemplate, &uiCanvas);
    screen.name = ScreenNames::kGamePlayScreen;
    // With stretched anchors a size delta of zero makes the screen exactly as large as the canvas.
    if (auto* rect = screen.GetComponent<RectTransform>()) rect->sizeDelta = {0.0f, 0.0f};
    if (GameObject* o = screen.FindInSubtree(ScreenParts::kLevelNum))
        level.levelNum = o->GetComponent<Text>();
    if (GameObject* o = screen.FindInSubtree(ScreenParts::kBestTxt)) level.besttxt = o->GetComponent<Text>();
    if (GameObject* o = screen.FindInSubtree(ScreenParts::kGreetingTxt))
        level.greetingTxt = o->GetComponent<RichText>();
    level.greetings = kGreetings;
    if (level.greetingTxt != nullptr) {
        // Sizes count the markup too, since the text is stored with its tags. The longest is the
        // "Fantastic!" greeting: 10 visible characters, 40 with its tags. Reserving that much up
        // front spares the label from growing when a greeting is shown.
        std::size_t longest = 0;
        for (const std::string& g : level.greetings) longest = std::max(longest, g.size());
        level.greetingTxt->ReserveText(longest);
    }
    screen.SetActive(false);
    manager.GameScreens.push_back(&screen);
    return &screen;
}

constexpr float kEffectsVolume = 0.65f;

void BuildSound(Scene& scene) {
    GameObject& audio = SceneKit::Root(scene, "AudioManager");
    audio.AddComponent<AudioManager>();
    GameObject& sound = SceneKit::Root(scene, "SoundManager");
    auto* manager = sound.AddComponent<SoundManager>();
    manager->bgMusicSource = SceneKit::Child(sound, "BgMusicSource").AddComponent<AudioSource>();
    manager->bgMusicSource->loop = true;
    manager->sfxMusicSource = SceneKit::Child(sound, "SfxMusicSource").AddComponent<AudioSource>();
    // Below full (about -4 dB): the hits of a dense late level, summed, seldom reach the
    // mixer's limiter (bench/mix).
    manager->sfxMusicSource->volume = kEffectsVolume;
    // Half the field's width, 2.8125, which is the distance from the centre to a side wall's
    // centre line.
    manager->panHalfWidth = L::kEdgeSize.x * 0.5f;
    // The clips are synthesised when the first sound is asked for, not while the scene is
    // built (with a sound device, that is after the first picture; see AudioSystem).
    Clips::Assign(Clips::Named(), *manager, nullptr);
    AudioSystem::Of(scene.GetEngine()).BeforeFirstSound(&Clips::SynthesiseShared);
}
}  // namespace

void BuildGameScene(Scene& scene) {
    const TemplateRegistry& templates = scene.GetEngine().Templates();
    // Sets which layers may collide, before any collider of the scene exists.
    PlayFieldLayers::Apply(scene.GetSystem<PhysicsWorld>());

    GameObject& cameraObject = SceneKit::Root(scene, "Main Camera", L::kCameraPosition);
    auto* camera = cameraObject.AddComponent<Camera>();
    camera->orthographicSize = L::kCameraSize;
    camera->backgroundColor = C::kBackground;

    const SetBoundaryPosition& walls = BuildWalls(scene);
    GameObject& floor = SceneKit::Root(scene, "Floor", L::kFloorPosition);
    // A trigger, so it reports what enters instead of holding it up; BottomArea on the same object
    // deals with what falls in.
    SceneKit::Box(floor, L::kFloorSize, SceneKit::Material(0.0f, 0.0f, true));
    floor.AddComponent<BottomArea>();

    GameObject& playField = SceneKit::Root(scene, "LevelPlayController");
    auto* level = playField.AddComponent<LevelPlayController>();
    GameObject& gameState = SceneKit::Root(scene, "GamePlayController");
    auto* game = gameState.AddComponent<GamePlayController>();

    level->paddle = &BuildPaddle(scene);
    // The paddle gets the walls' colliders, so the walls must be built before this point.
    level->paddle->leftWall = walls.left->GetComponent<Collider2D>();
    level->paddle->rightWall = walls.right->GetComponent<Collider2D>();
    game->bridge = &BuildBridge(scene);
    game->helperPaddle = &BuildHelperPaddle(scene);
    level->ballSpawnPos = &SceneKit::Root(scene, "BallSpawnPoint", L::kSpawnPosition);
    level->ballParent = &SceneKit::Root(scene, "Balls");
    level->boxParent = &SceneKit::Root(scene, "Boxes", L::kBoxPosition);
    // Shares the position of the boxes' parent, so a local position means the same place under
    // both.
    level->boxParticleParent = &SceneKit::Root(scene, "Bursts", L::kBoxPosition);
    level->powerUpsParent = &SceneKit::Root(scene, "PowerUps");
    // These are the pointers the registry returns, not copies, so the templates have to be
    // registered before and stay in place while the scene is in use.
    level->ballPrefab = templates.Find(PlayTemplates::kBall);
    level->breakParticlesPrefab = templates.Find(PlayTemplates::kBoxBurst);
    level->powerBreakParticlesPrefab = templates.Find(PlayTemplates::kPowerBurst);
    // One entry is pushed for each row of the table even if the lookup finds nothing, so positions
    // in the list keep matching the table's rows.
    level->powerupsPrefabs = PlayTemplates::PowerUpOrder(templates);

    BuildBackgrounds(scene, *game);

    GameObject& ui = SceneKit::Root(scene, "UICanvas");
    auto* uiCanvas = ui.AddComponent<Canvas>();
    Rect(ui);
    GameObject& managerObject = SceneKit::Root(scene, "GameManager");
    auto* manager = managerObject.AddComponent<GameManager>();
    manager->UICanvas = uiCanvas;
    // Needs the canvas as parent, the manager for its screen list and the level for its labels, so
    // all three exist by now. The result may be null.
    game->GamePlayScreen = PlaceGamePlayScreen(ui, *manager, *level);

    BuildSound(scene);
    SceneKit::Root(scene, "googlePlayScript").AddComponent<googlePlayScript>();
    SceneKit::Root(scene, "ShareScreenScript").AddComponent<ShareScreenScript>();
    // A notice (an achievement unlocked) shown in play makes nothing new.
    Notice::Prepare(scene, kNoticeRoom);
}
