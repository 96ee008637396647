/*
 * Reduces the simulation's state to one number a frame, so that a recording and its playback can
 * be compared without storing the state. `FoldFrame` hashes the value so far together with this
 * frame's `HashState`, and checkpoints carry the result.
 */
#include "platform/replay/ReplayLog.h"

#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/replay/StateHash.h"

ReplayLog* ReplayLog::Find(const Engine& engine) {
    return engine.FindSystem<ReplayLog>();
}

ReplayLog* ReplayLog::Current() {
    return Engine::HasCurrent() ? Find(Engine::Current()) : nullptr;
}

void ReplayLog::FoldFrame(const Engine& engine) {
    StateHash hash;
    hash.Int(static_cast<std::int64_t>(folded));
    hash.Int(static_cast<std::int64_t>(HashState(engine)));
    folded = hash.Value();
}

std::uint64_t ReplayLog::HashState(const Engine& engine) const {
    StateHash hash;
    const Clock& clock = engine.GetClock();
    // Recording and playback must feed the same values in the same order: adding, dropping or
    // moving one changes the hashes.
    hash.Int(static_cast<std::int64_t>(clock.FrameCount()));
    hash.Double(clock.Time());
    hash.Double(clock.RealTime());
    hash.Double(clock.FixedAccumulator());
    hash.Float(clock.TimeScale());
    hash.Int(static_cast<std::int64_t>(Random::Draws()));
    if (const PhysicsWorld* world = engine.CurrentScene().FindSystem<PhysicsWorld>()) world->HashBodies(hash);
    if (gameSide) gameSide->HashGameState(hash);
    return hash.Value();
}
