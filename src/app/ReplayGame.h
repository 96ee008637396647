#pragma once

#include <cstdint>

#include "platform/replay/ReplayLog.h"

class Engine;
class KeyValueStore;

/// The game's side of a replay: tells the run's replay when a game starts (with the selected
/// paddle), ends at its game over or is left for the menu (and whether it is the best the data
/// folder has seen), and gives the game's own state for the checkpoints. Listens to the event
/// hub from `Attach` (after the scene is loaded) to `Detach`.
class ReplayGame final : public ReplayGameSide {
public:
    ReplayGame(Engine& engine, ReplayLog& log);
    ~ReplayGame() override;

    void Attach();
    void Detach();
    /// After each frame: a game given up from the pause screen ends as left.
    void AfterFrame();

    void HashGameState(StateHash& hash) const override;

    bool InGame() const { return inGame; }
    /// The state as the replay's end tells it, now.
    Replay::End Now(Replay::EndReason reason) const;

    void OnGameStart();
    void OnGameOver();
    void OnRestart(bool fromPause);

private:
    Engine& engine;
    ReplayLog& log;
    bool attached = false;
    bool inGame = false;
    std::int32_t highScoreAtStart = 0;
};
