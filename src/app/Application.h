#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/FrameDeadlines.h"
#include "core/SceneNames.h"
#include "platform/automation/FolderLock.h"

class Autopilot;
class Engine;
class GameActions;
class KeyValueStore;
class LocalGamesService;
class ReplayGame;
class ReplayRecorder;
class ScriptRunner;
class StopSignals;
class TraceWriter;

/// How one game played by the autopilot went.
struct GameSummary {
    int level = 0;
    int score = 0;
    double gameSeconds = 0.0;
    double realSeconds = 0.0;
    /// The game took its second chance.
    bool secondChance = false;
    /// "gameover", or "limit" when a limit stopped the game first.
    std::string reason;
};

/// One run of the game: builds the engine, the store, the backends and the scene, then runs
/// the frame loop (real deltas in a window, the fixed `--dt` headless, as fast as possible)
/// with the script executed between frames, the autopilot and the trace.
class Application {
public:
    /// The one-game run's limits when neither a script nor `--seconds` is given headless.
    static constexpr double kOneGameMaxGameSeconds = 600.0;

    /// Registers the scenes and templates of a game with an engine (`RegisterGameContent`
    /// for the real game; tests may pass a small scene of their own).
    using ContentRegistration = std::function<void(Engine&)>;
    /// The scene every run loads.
    static constexpr const char* kGameScene = SceneNames::kGame;

    Application(RunOptions options, ContentRegistration registerContent);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    /// Runs to the end and returns the exit status: 0 normal end, 2 script error, 1 failure.
    /// Messages go to stderr, the one-game summary to stdout.
    int Run();

    /// Limits of the one-game run (defaults: no level limit, 10 minutes of game time).
    void SetOneGameLimits(int maxLevel, double maxGameSeconds);
    /// Whether the one-game run prints its summary line (on by default).
    void SetPrintSummary(bool on) { printSummary = on; }
    /// The game of the last one-game run.
    const GameSummary& LastGame() const { return lastGame; }
    /// Frames run so far.
    unsigned long long Frames() const;

    /// The summary line: `level=L score=S game_s=G real_s=R`; the one-game run adds
    /// `ephemeral=yes|no data_dir=DIR` (yes: a folder of its own, removed at the run's end).
    static std::string SummaryLine(const GameSummary& game);

private:
    enum class Mode { Script, OneGame, Free };

    /// Starts the run in these steps; each that fails has said why and gives the exit status
    /// (0: go on).
    int Start();
    /// Script, one game or free play, from the options.
    void ChooseMode();
    /// Forgets what an earlier run in this process set and seeds the generator; returns the seed.
    std::uint64_t SeedTheRun();
    /// Finds the data folder, opens the script and checks the trace path, then opens the data
    /// folder; `folder` is the data folder.
    int OpenFiles(std::filesystem::path& folder);
    /// Makes the engine, opens the trace and writes its `start` event.
    int StartEngine(std::uint64_t seed);
    /// The store, video, input, audio and the stand-ins of the outside services.
    int AddBackends();
    /// The autopilot, the script's actions and the script runner, which runs the lines that act
    /// before the game starts up.
    void StartDrivers(std::uint64_t seed);
    /// Registers the game's content and loads its scene.
    int LoadGame();
    /// The recording of the run's games into the data folder's replays (none when the folder
    /// is another instance's or cannot be searched).
    void StartRecording();
    /// Why the trace may not be written where --trace says (the script itself, a file in the
    /// data folder), or empty.
    std::string RefusedTracePath() const;
    /// Takes the folder's lock, clears what killed writers left and loads the store and the
    /// games record; with the lock taken by another instance, both keep to memory.
    void OpenDataFolder(const std::filesystem::path& folder);
    int Loop();
    bool OneGameOver();
    double RealSeconds() const;
    double FrameDelta();
    /// Sleeps, then yields, until `deadline`.
    static void SleepUntil(std::chrono::steady_clock::time_point deadline);
    /// A window's real frame time as the engine takes it: in whole ticks of the replay's
    /// coding, the rounding carried over.
    double WindowStep(double realDelta);
    void End(const std::string& reason);
    /// The window system's connection broke: the run ends with `end` reason `error`, status 1.
    static void DisplayLost();
    /// The run with a window, for DisplayLost.
    static inline Application* running = nullptr;

    RunOptions options;
    ContentRegistration registerContent;
    Mode mode = Mode::Free;
    int maxLevel = 0;
    double maxGameSeconds = kOneGameMaxGameSeconds;
    bool printSummary = true;
    GameSummary lastGame;

    std::chrono::steady_clock::time_point startTime;
    std::chrono::steady_clock::time_point lastFrameTime;
    FrameDeadlines deadlines;                   // when a window's frames begin
    std::unique_ptr<std::ofstream> frameTimes;  // CORVELLA_FRAME_TIMES: each window frame's time step
    double realElapsed = 0.0;                   // the frame deltas summed: the run's real seconds
    double longestFrame = 0.0;                  // the longest real frame delta after the first frame, seconds
    double windowRealSum = 0.0;                 // a window's real frame times summed
    std::int64_t windowTicks = 0;               // the ticks handed to the engine so far

    /// Where this run keeps its values.
    std::filesystem::path dataFolder;
    /// The data folder when the run made it for itself (headless without --data-dir); removed
    /// when the run ends.
    std::filesystem::path temporaryFolder;
    std::unique_ptr<StopSignals> stopSignals;
    FolderLock lock;
    std::unique_ptr<KeyValueStore> store;
    /// Loaded before the trace starts, handed to the engine with the other systems.
    std::unique_ptr<LocalGamesService> games;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<TraceWriter> trace;
    std::ifstream scriptFile;
    std::unique_ptr<Autopilot> autopilot;
    std::unique_ptr<GameActions> actions;
    std::unique_ptr<ScriptRunner> runner;
    bool folderWritable = false;
    std::uint64_t runSeed = 0;
    ReplayRecorder* recorder = nullptr;  // an engine system
    std::unique_ptr<ReplayGame> replayGame;
    bool ended = false;
};
