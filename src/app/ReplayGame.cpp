/*
 * Tells the replay log when a game begins and how it ended, and feeds the log's state hash with
 * the game's own values. A game start raises `inGame`; the first end to arrive lowers it and
 * reports to the log, so one start gives at most one end. That end may come from an event or from
 * the check after a frame.
 */
#include "app/ReplayGame.h"

#include "app/PlayState.h"
#include "core/EventManager.h"
#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/KeyValueStore.h"
#include "platform/replay/StateHash.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Paddle.h"
#include "screens/GameManager.h"
#include "screens/ScreenKinds.h"

// Both arguments are kept by reference, and the destructor still calls the log, so engine and log
// have to outlive this object.
ReplayGame::ReplayGame(Engine& e, ReplayLog& l) : engine(e), log(l) {
    log.SetGameSide(this);
}

ReplayGame::~ReplayGame() {
    Detach();
    log.SetGameSide(nullptr);
}

void ReplayGame::Attach() {
    if (attached) return;
    EventManager* events = EventManager::GetInstance();
    events->OnGameStart.Add(this, &ReplayGame::OnGameStart);
    events->OnGameOver.Add(this, &ReplayGame::OnGameOver);
    events->OnRestart.Add(this, &ReplayGame::OnRestart);
    attached = true;
}

// Reads the bare instance pointer because the hub may already be gone at teardown; there is then
// nothing to unhook from. The flag is cleared before that check, so a second call does nothing
// either way.
void ReplayGame::Detach() {
    if (!attached) return;
    attached = false;
    EventManager* events = EventManager::instance;
    if (events == nullptr) return;
    events->OnGameStart.Remove(this, &ReplayGame::OnGameStart);
    events->OnGameOver.Remove(this, &ReplayGame::OnGameOver);
    events->OnRestart.Remove(this, &ReplayGame::OnRestart);
}

// The score is derived from the level, not read from the game. Without a level controller both are
// 0.
Replay::End ReplayGame::Now(Replay::EndReason reason) const {
    Replay::End end;
    end.reason = reason;
    end.level = LevelPlayController::instance ? LevelPlayController::instance->level : 0;
    end.score = end.level * PlayState::kScorePerLevel;
    end.gameSeconds = engine.GetClock().Time();
    return end;
}

void ReplayGame::OnGameStart() {
    const KeyValueStore* store = engine.Store();
    // Read before play, so the comparison at game over is with the record as it stood at the
    // start, whatever is stored meanwhile.
    highScoreAtStart = store ? store->GetInt(StoredKeys::kHighScore, StoredKeys::kHighScoreDefault) : 0;
    const int paddle =
        store ? store->GetInt(StoredKeys::kSelectedIndex, StoredKeys::kSelectedIndexDefault) : 0;
    inGame = true;
    log.GameStarted(paddle < 0 ? 0 : paddle);
}

void ReplayGame::OnGameOver() {
    if (!inGame) return;
    inGame = false;
    const Replay::End end = Now(Replay::EndReason::GameOver);
    // Only a strictly higher score counts as a best: 40 against a stored 40 gives false.
    log.GameEnded(end, end.score > highScoreAtStart);
}

void ReplayGame::OnRestart(bool fromPause) {
    if (!fromPause || !inGame) return;
    inGame = false;
    log.GameEnded(Now(Replay::EndReason::Left), false);
}

void ReplayGame::AfterFrame() {
    // Leaving from the pause screen marks the game over without its event.
    if (inGame && GamePlayController::instance != nullptr && GamePlayController::instance->isGameOver) {
        const GameManager* manager = GameManager::instance;
        if (manager != nullptr && manager->lastScreen != nullptr &&
            manager->lastScreen->name != ScreenNames::kGamePlayScreen) {
            // The conditions above can hold for many frames; lowering the flag keeps the end from
            // being logged again.
            inGame = false;
            log.GameEnded(Now(Replay::EndReason::Left), false);
        }
    }
}

// Playback compares its state with what was recorded, so both sides must feed the same values in
// the same order. A missing controller's values are skipped, not fed as zeros.
void ReplayGame::HashGameState(StateHash& hash) const {
    if (const LevelPlayController* flow = LevelPlayController::instance) {
        hash.Int(flow->level);
        hash.Int(flow->levelTarget);
        hash.Int(static_cast<std::int64_t>(flow->levelBalls.size()));
        hash.Int(static_cast<std::int64_t>(flow->curLevelPowerUps.size()));
        hash.Int(flow->BulletPowerCounter());
        hash.Int(flow->IsSecondChanceOver() ? 1 : 0);
        // The paddle is moved by code: where it stands between physics steps is its own.
        if (const Paddle* paddle = flow->paddle) {
            const Vec3 at = paddle->gameObject->Position();
            hash.Float(at.x);
            hash.Float(at.y);
            hash.Float(paddle->gameObject->LocalScale().x);
        }
    }
    if (const GamePlayController* game = GamePlayController::instance) hash.Int(game->isGameOver ? 1 : 0);
    if (const GameManager* manager = GameManager::instance) {
        hash.Text(manager->lastScreen != nullptr ? manager->lastScreen->name : std::string());
    }
    hash.Int(static_cast<std::int64_t>(engine.RoutineCount()));
}
