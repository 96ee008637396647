#pragma once

// The real game, headless, as a run of `corvella --headless` builds it (video surface, input,
// silent audio, the stand-in services, the game's scene) with the autopilot playing from the
// menu on, one fixed frame step at a time. Benchmarks use it to measure real games.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Autopilot.h"
#include "content/GameContent.h"
#include "content/services/GamesRegistration.h"
#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/ads/HeadlessRewardedAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/games/LocalGamesService.h"
#include "platform/input/InputSystem.h"
#include "platform/video/Video.h"
#include "playfield/LevelPlayController.h"

namespace bench {
struct GameRigOptions {
    int width = 540;
    int height = 960;
    std::uint64_t seed = 1;
    /// A window (on the X server DISPLAY names, with the renderer SDL_RENDER_DRIVER names)
    /// instead of an off-screen picture; a window draws and presents every frame.
    bool window = false;
    /// The audio system to use; a silent, recording one when null.
    std::unique_ptr<AudioSystem> audio;
};

class GameRig {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit GameRig(GameRigOptions options)
        : folder(std::filesystem::temp_directory_path() /
                 ("corvella-rig-" + std::to_string(::getpid()) + "-" + std::to_string(options.seed))) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Random::Seed(options.seed);
        store = std::make_unique<KeyValueStore>(folder);
        store->SetInt(StoredKeys::kTut, 1);  // past the first game's tutorial
        engine = std::make_unique<Engine>();
        engine->SetStore(store.get());
        std::string error;
        auto made = CreateVideo(
            {.headless = !options.window, .width = options.width, .height = options.height, .vsync = false},
            &error);
        if (made) video = &engine->AddSystem(std::move(made));
        engine->AddSystem(std::make_unique<InputSystem>(false));
        engine->AddSystem(options.audio ? std::move(options.audio) : CreateAudio(true));
        engine->AddSystem(std::make_unique<HeadlessRewardedAds>());
        engine->AddSystem(std::make_unique<LocalGamesService>(folder, GamesRegistration()));
        autopilot = std::make_unique<Autopilot>(*engine);
        autopilot->SetEnabled(true);
        RegisterGameContent(*engine);
        engine->LoadScene("Game");
    }
    ~GameRig() {
        autopilot.reset();
        engine.reset();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    GameRig(const GameRig&) = delete;
    GameRig& operator=(const GameRig&) = delete;

    /// One frame of play, the autopilot's input first.
    void Frame() {
        Steer();
        Step();
    }
    /// The autopilot chooses the next frame's input (the part a player's finger plays).
    void Steer() { autopilot->BeforeFrame(); }
    /// The game's frame.
    void Step() { engine->Frame(kFrame); }
    /// Draws the frame just run into the off-screen picture.
    void Draw() {
        if (video != nullptr) video->DrawNow();
    }
    /// Plays until the level reaches `level` or `maxFrames` frames have run; true if reached.
    bool PlayUntilLevel(int level, long maxFrames) {
        for (long i = 0; i < maxFrames && Level() < level; ++i) Frame();
        return Level() >= level;
    }
    /// The level in play (0 before the first game).
    static int Level() {
        return LevelPlayController::instance != nullptr ? LevelPlayController::instance->level : 0;
    }

    Engine& GetEngine() { return *engine; }
    VideoSystem* Video() { return video; }

private:
    std::filesystem::path folder;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<Engine> engine;
    VideoSystem* video = nullptr;
    std::unique_ptr<Autopilot> autopilot;
};
}  // namespace bench
