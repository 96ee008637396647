#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/GameContent.h"
#include "core/EventManager.h"
#include "core/SceneNames.h"
#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/KeyValueStore.h"
#include "platform/Trace.h"
#include "platform/ads/RewardedAdsStandIn.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/video/Video.h"
#include "playfield/Box.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Paddle.h"
#include "playfield/Tags.h"
#include "screens/GameManager.h"

namespace gamescene {

inline constexpr double kFrame = 1.0 / 60.0;
/// Inside the floor's trigger area.
inline constexpr float kFloorY = -5.0f;

/// Keeps every traced event of a test.
class TraceLog final : public TraceSink {
public:
    TraceLog() { Trace::AddSink(this); }
    ~TraceLog() override { Trace::RemoveSink(this); }
    void OnTraceEvent(const TraceEvent& e) override { events.push_back(e); }

    std::vector<TraceEvent> Of(std::string_view ev) const {
        std::vector<TraceEvent> out;
        for (const TraceEvent& e : events) {
            if (e.Name() == ev) out.push_back(e);
        }
        return out;
    }
    /// The JSON text of field `key` of the last event `ev`, or "" when there is none.
    std::string Last(std::string_view ev, std::string_view key) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->Name() == ev) {
                const std::string* v = it->Find(key);
                return v != nullptr ? *v : std::string();
            }
        }
        return {};
    }
    void Clear() { events.clear(); }

    std::vector<TraceEvent> events;
};

/// The real game scene, headless, with the store in memory and the tutorial already seen, so
/// that a game starts from the menu's play button without stopping the clock.
class GameScene : public testing::Test {
protected:
    void SetUp() override {
        engine.SetStore(&store);
        store.SetInt(StoredKeys::kTut, 1);
        RegisterGameContent(engine);
        ASSERT_TRUE(engine.LoadScene(SceneNames::kGame));
        engine.Frame(kFrame);  // first starts: the menu is shown
        level = LevelPlayController::instance;
        game = GamePlayController::instance;
        ASSERT_NE(level, nullptr);
        ASSERT_NE(game, nullptr);
    }

    /// What the menu's play button does.
    void StartGame() {
        ASSERT_NE(GameManager::instance, nullptr);
        GameManager::instance->StartGamePlay(GameManager::instance->lastScreen);
    }

    /// Runs frames until `done()` holds, at most `seconds` of game time; false when it never did.
    template <class Done>
    bool RunUntil(Done done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            if (done()) return true;
            engine.Frame(kFrame);
        }
        return done();
    }

    /// Puts an object into the floor; it leaves play at the next physics step.
    void DropIntoFloor(GameObject* o) {
        o->SetPosition({o->Position().x, kFloorY, 0.0f});
        if (auto* rb = o->GetComponent<Rigidbody2D>()) rb->SetVelocity({0.0f, -1.0f});
    }

    /// Knocks the box's whole count off, as the last hit of a level does.
    void HitBoxToZero() {
        ASSERT_NE(level->LevelBox(), nullptr);
        level->LevelBox()->GetComponent<Box>()->Hit(level->levelTarget, Tags::kBall);
    }

    /// Completes the level and waits for the next one to be built.
    void CompleteLevel() {
        const int before = level->level;
        HitBoxToZero();
        ASSERT_TRUE(RunUntil([&] { return level->level != before && !level->IsLevelComplete(); }, 2.0));
    }

    /// From level `n` − 1, completes it: level `n` is built as play would build it.
    void CompleteLevelInto(int n) {
        level->level = n - 1;
        CompleteLevel();
    }

    /// The rewarded-video service has no video from now on, so a lost level ends the game.
    void NoVideos() {
        auto* ads = dynamic_cast<RewardedAdsStandIn*>(&RewardedAds::Of(engine));
        ASSERT_NE(ads, nullptr);
        ads->SetReady(false);
    }

    /// Takes the floor out: no ball or power-up leaves play, so the level is never lost and
    /// the game goes on for as long as a test needs it.
    void KeepBallsInPlay() {
        GameObject* floor = engine.CurrentScene().Find("Floor");
        ASSERT_NE(floor, nullptr);
        floor->SetActive(false);
    }

    /// A count no stray ball can knock off during a test.
    void HoldLevel() { level->levelTarget = 1000000; }

    int ActiveCount(const std::vector<GameObject*>& list) const {
        int n = 0;
        for (const GameObject* o : list) n += o->ActiveInHierarchy() ? 1 : 0;
        return n;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    void Run(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    KeyValueStore store;
    Engine engine;
    TraceLog trace;
    LevelPlayController* level = nullptr;
    GamePlayController* game = nullptr;
};

/// The same in a 1080 × 1920 headless picture, so the walls and the UI are laid out as on a
/// phone.
class PhoneGameScene : public GameScene {
protected:
    void SetUp() override {
        VideoConfig config;
        config.headless = true;
        config.width = 1080;
        config.height = 1920;
        std::string error;
        std::unique_ptr<VideoSystem> video = CreateVideo(config, &error);
        ASSERT_NE(video, nullptr) << error;
        engine.AddSystem(std::move(video));
        GameScene::SetUp();
    }
};

}  // namespace gamescene
