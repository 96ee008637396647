#pragma once

#include <cstdint>
#include <string_view>

#include "platform/EngineSystem.h"
#include "platform/replay/ReplayFormat.h"

class Engine;
class StateHash;

/// What the game itself tells a replay: its part of the simulation's state for the
/// checkpoints. The game's code implements it; the engine knows the rest.
class ReplayGameSide {
public:
    ReplayGameSide() = default;
    ReplayGameSide(const ReplayGameSide&) = delete;
    ReplayGameSide& operator=(const ReplayGameSide&) = delete;
    virtual ~ReplayGameSide() = default;
    /// Feeds the game's own state (level, counts, flags, the current screen) into `hash`.
    virtual void HashGameState(StateHash& hash) const = 0;
};

/// The replay of the current run, recording or playing back: the engine's systems and the
/// game tell it what a replay keeps besides the input. Added to the engine after the input
/// system, so its ReadInput sees the frame's input as read.
class ReplayLog : public EngineSystem {
public:
    /// The engine's replay, or null when the run keeps none.
    static ReplayLog* Find(const Engine& engine);
    /// The current engine's replay, or null.
    static ReplayLog* Current();

    /// A script or the command line set a service (recorded; applied again by the playback).
    virtual void NoteSetting(Replay::Setting setting, std::int32_t value, float seconds) = 0;
    /// A script wrote a stored value as an outside edit would.
    virtual void NoteStoreEdit(std::string_view key, std::int32_t value) = 0;
    /// A rewarded video's result reached the game.
    virtual void NoteAdsResult(int result) = 0;
    /// The game started (OnGameStart) with this paddle selected.
    virtual void GameStarted(int paddle) = 0;
    /// The game ended: at its game over, or left for the menu. `best`: it is the best game the
    /// data folder has seen.
    virtual void GameEnded(const Replay::End& end, bool best) = 0;

    void SetGameSide(const ReplayGameSide* side) { gameSide = side; }

    /// The state's hash at the end of this frame: the clock, the random generator, every body
    /// of the physics world, then the game's side.
    std::uint64_t HashState(const Engine& engine) const;

protected:
    /// Folds this frame's state into the hash a checkpoint holds, which so covers every frame
    /// since the run's first: a difference that the game later evens out is still found.
    void FoldFrame(const Engine& engine);
    std::uint64_t Folded() const { return folded; }

    const ReplayGameSide* gameSide = nullptr;

private:
    std::uint64_t folded = 0;
};
