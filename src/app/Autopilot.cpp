#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "app/PlayerModel.h"
#include "app/ScreenLookup.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/ads/RewardedAdsStandIn.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Paddle.h"
#include "screens/GameManager.h"
#include "screens/ScreenKinds.h"
#include "screens/WindowTransition.h"

namespace {
/// The names of the buttons the autopilot presses (the handlers they call).
constexpr const char* kPlayButton = ButtonNames::kPlay;
constexpr const char* kRestartButton = ButtonNames::kRestart;
constexpr const char* kYesReward = ButtonNames::kYesReward;
constexpr const char* kNoReward = ButtonNames::kNoReward;
constexpr const char* kTutorialClose = ButtonNames::kTutorialClose;

/// Real seconds after asking for the video before a second chance that did not come is
/// declined, once no video is showing.
constexpr double kDeclineAfterSeconds = 1.0;
/// Half the width of the play field when the scene has no camera to say it.
constexpr float kFallbackHalfWidth = 2.8125f;

/// Seconds until a body at height `y` moving at `vy` under gravity `g` comes down through
/// the line `lineY`; nullopt when it never does.
std::optional<float> TimeToLine(float y, float vy, float g, float lineY) {
    const float c = y - lineY;
    if (c < 0.0f) return std::nullopt;  // already below the line
    if (std::fabs(g) < 1e-6f) {
        if (vy >= -1e-6f) return std::nullopt;
        return -c / vy;
    }
    // y + vy t + g t² / 2 = lineY; the later root is the crossing on the way down.
    const float a = 0.5f * g;
    const float disc = vy * vy - 4.0f * a * c;
    if (disc < 0.0f) return std::nullopt;
    const float root = std::sqrt(disc);
    const float t = std::max((-vy + root) / (2.0f * a), (-vy - root) / (2.0f * a));
    if (t < 0.0f) return std::nullopt;
    return t;
}

/// `x` folded back between the walls, as a body bouncing off them would be.
float FoldBetween(float x, float minX, float maxX) {
    const float width = maxX - minX;
    if (width <= 0.0f) return (minX + maxX) * 0.5f;
    float u = std::fmod(x - minX, 2.0f * width);
    if (u < 0.0f) u += 2.0f * width;
    return u <= width ? minX + u : maxX - (u - width);
}

/// The first enabled collider on the object or its active children, depth first, this object
/// first; walked in place, as it is asked every frame.
const Collider2D* FirstLiveCollider(const GameObject& object) {
    if (!object.ActiveInHierarchy()) return nullptr;
    for (const auto& component : object.Components()) {
        const auto* c = dynamic_cast<const Collider2D*>(component.get());
        if (c != nullptr && c->IsActiveAndEnabled()) return c;
    }
    for (const GameObject* child : object.Children()) {
        if (const Collider2D* c = FirstLiveCollider(*child)) return c;
    }
    return nullptr;
}

/// The world bounds a collider on the object or its active children covers, if any.
std::optional<Bounds2D> BoundsOf(const GameObject& object) {
    if (const Collider2D* c = FirstLiveCollider(object)) return c->Bounds();
    return std::nullopt;
}
}  // namespace

Autopilot::Autopilot(Engine& e, std::uint64_t s) : engine(e), seed(s) {}

Autopilot::~Autopilot() = default;

void Autopilot::SetSkill(double s) {
    skill = std::isnan(s) ? kPerfectSkill : std::clamp(s, 0.0, kPerfectSkill);
    watched = nullptr;
    player.reset();
    if (skill > 0.0 && skill < kPerfectSkill) player = std::make_unique<PlayerModel>(skill, seed);
}

void Autopilot::SetEnabled(bool on) {
    if (on == enabled) return;
    enabled = on;
    if (!on && fingerDown) {
        if (InputSystem* input = InputSystem::Find(engine)) input->InjectTouchUp();
    }
    fingerDown = false;
    releasePending = false;
}

void Autopilot::HoldOff(int frames) {
    holdOff = std::max(holdOff, frames);
    // The finger is someone else's now: lift ours first, or their press would land on a finger
    // already down on the play field and no button would see it.
    if (fingerDown || releasePending) {
        if (InputSystem* input = InputSystem::Find(engine)) input->InjectTouchUp();
    }
    fingerDown = false;
    releasePending = false;
}

double Autopilot::Now() const {
    return engine.GetClock().RealTime();
}

void Autopilot::BeforeFrame() {
    lastTarget.reset();
    if (!enabled) return;
    InputSystem* input = InputSystem::Find(engine);
    if (input == nullptr) return;
    if (holdOff > 0) {
        --holdOff;
        return;
    }
    if (releasePending) {
        input->InjectTouchUp();
        releasePending = false;
        return;
    }
    if (AnswerScreens(*input)) return;
    DragPaddle(*input);
}

bool Autopilot::CurrentWindowOpening() const {
    const GameManager* manager = GameManager::instance;
    if (manager == nullptr || manager->lastScreen == nullptr) return false;
    const auto* transition = manager->lastScreen->GetComponent<WindowTransition>();
    return transition != nullptr && transition->Opening();
}

bool Autopilot::Press(InputSystem& input, const char* button) {
    // A person presses a button once it stands still: one pressed while its window still grows
    // moves under the finger and the press lands nowhere. The perfect player presses at once,
    // as it always has.
    if (skill < kPerfectSkill && CurrentWindowOpening()) return false;
    const std::optional<Vec2> centre = ScreenLookup::FindClickableButton(button);
    if (lastPressed == button) {
        if (!centre) {
            lastPressedGone = true;
            return false;
        }
        // The same button again only once it has left the screen, or when the press missed.
        if (!lastPressedGone && Now() - lastPressTime < kRepressSeconds) return false;
    }
    if (!centre) return false;
    if (fingerDown) input.InjectTouchUp();
    fingerDown = false;
    input.InjectTouchDown(*centre);
    releasePending = true;
    lastPressed = button;
    lastPressedGone = false;
    lastPressTime = Now();
    return true;
}

bool Autopilot::AnswerScreens(InputSystem& input) {
    // With a screen manager only the current screen's buttons are looked for, so the play
    // itself costs no search through the interface.
    std::string_view screen;
    const GameManager* manager = GameManager::instance;
    if (manager != nullptr) {
        if (manager->lastScreen == nullptr) return false;
        screen = manager->lastScreen->name;
        if (screen == ScreenNames::kGamePlayScreen) {
            askedForVideo = false;
            return false;
        }
    }
    auto on = [&](const char* name) { return manager == nullptr || screen == name; };

    if (player && fingerDown && manager != nullptr) {
        // A person takes the finger off the paddle first and reaches for the button in a later
        // frame, where it is by then (a window may still be growing into place).
        LiftFinger(input);
        return true;
    }
    // A person waits for a window to come to rest before reaching for its buttons.
    if (skill < kPerfectSkill && CurrentWindowOpening()) return true;

    if (on(ScreenNames::kTutorial) && Press(input, kTutorialClose)) return true;

    if (on(ScreenNames::kRewardScreen) && ScreenLookup::FindClickableButton(kYesReward)) {
        // A player who does not play does not sit through a video for another go.
        if (skill <= 0.0) return Press(input, kNoReward);
        if (!askedForVideo) {
            if (Press(input, kYesReward)) {
                askedForVideo = true;
                askedAt = Now();
                return true;
            }
        } else {
            // Still offered after the video: it was skipped or failed, so take the loss.
            const auto* standIn = dynamic_cast<const RewardedAdsStandIn*>(RewardedAds::Find(engine));
            const bool showing = standIn != nullptr && standIn->IsShowing();
            if (!showing && Now() - askedAt >= kDeclineAfterSeconds && Press(input, kNoReward)) return true;
        }
        return false;
    }
    askedForVideo = false;

    if (on(ScreenNames::kGameOverScreen) && Press(input, kRestartButton)) return true;
    return on(ScreenNames::kMenuScreen) && Press(input, kPlayButton);
}

std::optional<float> Autopilot::PaddleTarget(float& paddleY, float& paddleX) {
    const LevelPlayController* flow = LevelPlayController::instance;
    if (flow == nullptr || flow->paddle == nullptr || flow->paddle->gameObject == nullptr)
        return std::nullopt;
    const GameObject& paddle = *flow->paddle->gameObject;
    if (!paddle.ActiveInHierarchy()) return std::nullopt;

    const Vec3 paddlePos = paddle.Position();
    paddleY = paddlePos.y;
    paddleX = paddlePos.x;
    float lineY = paddlePos.y;
    float paddleWidth = 1.0f;
    if (const std::optional<Bounds2D> b = BoundsOf(paddle)) {
        lineY = b->max.y;
        paddleWidth = std::max(b->Width(), 0.1f);
    }
    float halfWidth = kFallbackHalfWidth;
    if (const std::optional<float> h = ScreenLookup::WorldHalfWidth()) halfWidth = *h;

    const PhysicsWorld* world = paddle.GetScene().FindSystem<PhysicsWorld>();
    const float gravity = world != nullptr ? world->Gravity().y : PhysicsWorld::kDefaultGravity.y;

    // The perfect player goes for the ball or power-up that comes down through the paddle's
    // line first; a person watches one ball, the nearest coming down, until it has gone by.
    const bool perfect = skill >= 1.0;
    float bestTime = std::numeric_limits<float>::max();
    float bestX = 0.0f;
    bool bestIsBall = false;
    bool found = false;
    const GameObject* best = nullptr;
    int bestRank = 0;
    bool bestRising = false;
    const GameObject* lowest = nullptr;
    float lowestY = 0.0f;
    auto consider = [&](const GameObject* o, bool isBall) {
        if (o == nullptr || !o->ActiveInHierarchy()) return;
        const Rigidbody2D* rb = o->GetComponent<Rigidbody2D>();
        if (rb == nullptr) return;
        const Vec2 p = o->Position().XY();
        if (isBall && (lowest == nullptr || p.y < lowestY)) {
            lowest = o;
            lowestY = p.y;
        }
        const Vec2 v = rb->Velocity();
        const std::optional<float> t = TimeToLine(p.y, v.y, gravity * rb->GravityScale(), lineY);
        if (!t) return;
        if (perfect) {
            if (*t >= bestTime) return;
            bestTime = *t;
        } else {
            // What comes down before what goes up; among it the watched ball first, then any
            // ball, then power-ups; nearest first within each.
            const int rank = (v.y < 0.0f ? 0 : 3) + (o == watched ? 0 : isBall ? 1 : 2);
            const float distance = std::hypot(p.x - paddlePos.x, p.y - paddlePos.y);
            if (found && (rank > bestRank || (rank == bestRank && distance >= bestTime))) return;
            bestRank = rank;
            bestTime = distance;
        }
        const Collider2D* collider = o->GetComponent<Collider2D>();
        const float radius = collider != nullptr ? collider->Bounds().Width() * 0.5f : 0.0f;
        bestX = FoldBetween(p.x + v.x * *t, -halfWidth + radius, halfWidth - radius);
        bestIsBall = isBall;
        best = o;
        found = true;
        // A person does not work out where a rising ball will come down (the box may turn it
        // back first): the finger keeps under it until it falls.
        bestRising = !perfect && v.y >= 0.0f;
        if (bestRising) bestX = std::clamp(p.x, -halfWidth + radius, halfWidth - radius);
    };
    for (const GameObject* ball : flow->levelBalls) consider(ball, true);
    for (const GameObject* power : flow->curLevelPowerUps) consider(power, false);
    if (!perfect) watched = best;

    // The finger stays on the screen, as a player's does.
    auto onScreen = [&](float x) { return std::clamp(x, -halfWidth, halfWidth); };
    if (!found) {
        if (lowest == nullptr) return std::nullopt;
        return onScreen(lowest->Position().x);
    }
    if (!bestIsBall || bestRising) return onScreen(bestX);

    // A ball leaves the paddle sideways by where it struck: aim it at the box.
    Vec2 aim{0.0f, 0.0f};
    if (const GameObject* box = flow->LevelBox(); box != nullptr && box->ActiveInHierarchy())
        aim = box->Position().XY();
    const float rise = std::max(aim.y - lineY, 1.0f);
    const float hit = std::clamp((aim.x - bestX) / rise, -kMaxHitFactor, kMaxHitFactor);
    return onScreen(bestX - hit * paddleWidth);
}

void Autopilot::DragPaddle(InputSystem& input) {
    if (skill <= 0.0) return;
    float paddleY = 0.0f;
    float paddleX = 0.0f;
    const std::optional<float> x = PaddleTarget(paddleY, paddleX);
    if (!player) {
        if (!x) return;
        lastTarget = x;
        PutFinger(input, *x, paddleY);
        return;
    }
    if (!x && !fingerDown) return;  // nothing in play yet to put a finger down for
    // A press on a screen or a script's touch took the finger off the paddle.
    if (!fingerDown) player->FingerLifted();
    const PlayerModel::Finger finger = player->Step(Now(), x, paddleX);
    if (!finger.down) {
        LiftFinger(input);
        return;
    }
    float halfWidth = kFallbackHalfWidth;
    if (const std::optional<float> h = ScreenLookup::WorldHalfWidth()) halfWidth = *h;
    lastTarget = std::clamp(finger.x, -halfWidth, halfWidth);
    PutFinger(input, *lastTarget, paddleY);
}

void Autopilot::PutFinger(InputSystem& input, float x, float paddleY) {
    const std::optional<Vec2> px = ScreenLookup::WorldToScreen(Vec2{x, paddleY});
    if (!px) return;
    if (fingerDown) {
        input.InjectTouchMove(*px);
    } else {
        input.InjectTouchDown(*px);
        fingerDown = true;
    }
}

void Autopilot::LiftFinger(InputSystem& input) {
    if (!fingerDown) return;
    input.InjectTouchUp();
    fingerDown = false;
}
