#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

#include "platform/EngineSystem.h"

class Engine;

/// The replays a player can watch from the game's screens: the last game's and the best
/// game's of the run's data folder. Watching opens the replay in a window of its own, the
/// game's program started again as `corvella --replay FILE` (no shell, the path is the data
/// folder's own), while the game stays where it was. A run with no window (headless) or no
/// data folder only traces the request. Each request is traced as `replay`.
class ReplayShelf final : public EngineSystem {
public:
    enum class Which { Last, Best };

    /// `window`: the run shows a window, so a viewer may open one too.
    ReplayShelf(std::filesystem::path dataFolder, bool window);
    ~ReplayShelf() override;

    /// Opens the chosen replay of the current engine's shelf; a notice says so when there is
    /// none yet. Does nothing in an engine with no shelf.
    static void Watch(Which which);

    /// Collects viewers that have been closed.
    void EndFrame() override;

private:
    void Open(Which which);

    std::filesystem::path dataFolder;
    bool window;
    std::vector<pid_t> viewers;
};
