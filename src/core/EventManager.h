#pragma once

#include "core/HandlerList.h"

/// The hub through which the game announces its five moments: a game starts, a game is over,
/// a level is complete, the second-chance offer closes, a game is restarted. Components add
/// their handlers when enabled and remove them when disabled. Created on first use; lives
/// until the application ends.
class EventManager {
public:
    using GameStart = HandlerList<>;
    using GameOver = HandlerList<>;
    using LevelComplete = HandlerList<>;
    using DisableRewardScreen = HandlerList<>;
    using Restart = HandlerList<bool>;

    static EventManager* instance;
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
    EventManager() = default;
};
