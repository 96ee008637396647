#pragma once

#include "core/HandlerList.h"
#include "platform/EngineSystem.h"

class Engine;

/// The hub through which the game announces its five moments: a game starts, a game is over,
/// a level is complete, the second-chance offer closes, a game is restarted. Components add
/// their handlers when enabled and remove them when disabled. Created on first use and owned
/// by the current engine, so it goes with the engine: a handler left behind never fires in
/// the next scene, test or run, and a debug build names its component then.
class EventManager final : public EngineSystem {
public:
    /// Made by the engine on first use (`GetInstance`).
    EventManager();
    ~EventManager() override;

    using GameStart = HandlerList<>;
    using GameOver = HandlerList<>;
    using LevelComplete = HandlerList<>;
    using DisableRewardScreen = HandlerList<>;
    using Restart = HandlerList<bool>;

    /// The current engine's hub, or null before the first `GetInstance`.
    static EventManager* instance;
    /// The current engine's hub, made on first use. An engine must exist.
    static EventManager* GetInstance();

    GameStart OnGameStart;
    GameOver OnGameOver;
    LevelComplete OnLevelComplete;
    DisableRewardScreen OnDisableRewardScreen;
    Restart OnRestart;

    void CallGameStart();
    void CallGameOver();
    void CallLevelComplete();
    void CallDisableRewardScreen();
    /// Raises OnRestart, passing `isFromPause` to every handler as `fromPause`.
    void CallRestart(bool isFromPause);

private:
    Engine* owner;
};
