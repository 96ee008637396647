#include "app/Application.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "app/Autopilot.h"
#include "app/BuildIdentity.h"
#include "app/DumpEvent.h"
#include "app/GameActions.h"
#include "app/PlayState.h"
#include "app/ReplayGame.h"
#include "app/ScriptRunner.h"
#include "app/Shortened.h"
#include "app/StopSignals.h"
#include "app/TraceWriter.h"
#include "content/GameIcon.h"
#include "content/services/GamesRegistration.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/ads/HeadlessRewardedAds.h"
#include "platform/ads/LocalRewardedAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/automation/DataFolder.h"
#include "platform/automation/ServiceControls.h"
#include "platform/automation/WriteGuard.h"
#include "platform/device/Device.h"
#include "platform/games/LocalGamesService.h"
#include "platform/input/InputSystem.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/replay/ReplayShelf.h"
#include "platform/share/ScreenshotFile.h"
#include "platform/video/Video.h"
#include "platform/video/X11Events.h"

namespace {
/// A minimised or hidden window runs this many frames a second at most, drawing nothing.
constexpr double kHiddenFps = 10.0;
/// Under vsync, the shortest frame as a share of the refresh interval.
constexpr double kVsyncSlack = 0.5;
/// How long before a frame's deadline the loop stops sleeping and yields until it comes.
constexpr int kSpinMicroseconds = 400;
constexpr double kTimeTolerance = 1e-9;

void Say(const std::string& message) {
    std::cerr << "corvella: " << message << "\n";
}

std::uint64_t FreshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}
}  // namespace

Application::Application(RunOptions o, ContentRegistration content)
    : options(std::move(o)), registerContent(std::move(content)) {}

Application::~Application() {
    if (running == this) running = nullptr;
    // The runner and the trace stop listening before the engine and the game go away.
    runner.reset();
    replayGame.reset();
    if (trace) Trace::RemoveSink(trace.get());
    actions.reset();
    autopilot.reset();
    engine.reset();
    trace.reset();
    games.reset();
    stopSignals.reset();
    // What the script set on the stand-ins does not outlive the run.
    ServiceControls::ResetSettings();
    WriteGuard::Clear();
    // A folder the run made for itself goes with it (the lock's file too: an open file can be
    // unlinked, and the lock is dropped as the process lets go of it).
    store.reset();
    if (!temporaryFolder.empty()) DataFolder::Remove(temporaryFolder);
}

void Application::SetOneGameLimits(int level, double gameSeconds) {
    maxLevel = level;
    maxGameSeconds = gameSeconds;
}

unsigned long long Application::Frames() const {
    return engine ? engine->GetClock().FrameCount() : 0;
}

double Application::RealSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
}

std::string Application::SummaryLine(const GameSummary& game) {
    char line[160];
    std::snprintf(line, sizeof line, "level=%d score=%d game_s=%.2f real_s=%.3f", game.level, game.score,
                  game.gameSeconds, game.realSeconds);
    return line;
}

int Application::Run() {
    startTime = std::chrono::steady_clock::now();
    lastFrameTime = startTime;
    const int status = Start();
    if (status != 0) return status;
    return Loop();
}

int Application::Start() {
    ChooseMode();
    const std::uint64_t seed = SeedTheRun();
    std::filesystem::path folder;
    if (const int status = OpenFiles(folder); status != 0) return status;
    if (const int status = StartEngine(seed); status != 0) return status;
    if (const int status = AddBackends(); status != 0) return status;
    StartDrivers(seed);
    return LoadGame();
}

void Application::ChooseMode() {
    if (!options.scriptPath.empty()) {
        mode = Mode::Script;
    } else if (options.headless && !options.seconds) {
        mode = Mode::OneGame;
    }
}

std::uint64_t Application::SeedTheRun() {
    // Settings of an earlier run in this process are forgotten; the stand-ins start afresh.
    ServiceControls::ResetSettings();
    const std::uint64_t seed = options.seed ? *options.seed : FreshSeed();
    Random::Seed(seed);
    runSeed = seed;
    return seed;
}

int Application::OpenFiles(std::filesystem::path& folder) {
    std::string error;
    if (!options.dataDir.empty()) {
        folder = DataFolder::Prepare(options.dataDir, &error);
    } else if (options.headless) {
        // A run with no window is a script, a benchmark or the autopilot, never the player's
        // own game: it keeps its values in a folder of its own, removed at its end, so it can
        // neither raise the player's best nor mark the tutorial as seen.
        folder = DataFolder::MakeTemporary(&error);
        temporaryFolder = folder;
    } else {
        folder = DataFolder::Default(&error);
    }
    if (folder.empty()) {
        Say(error);
        return 1;
    }

    if (mode == Mode::Script && options.scriptPath != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(options.scriptPath, ec)) {
            Say("the script '" + Shortened(options.scriptPath) +
                "' is a folder; give --script a file of commands");
            return 2;
        }
        scriptFile.open(options.scriptPath);
        if (!scriptFile) {
            Say("cannot read the script '" + Shortened(options.scriptPath) +
                "'; check the path given to --script");
            return 2;
        }
    }
    dataFolder = folder;
    // Every file of the data folder is the game's, and the script is the player's: no writer
    // given a path from outside may replace them.
    WriteGuard::ProtectFolder(folder);
    if (mode == Mode::Script) {
        if (options.scriptPath == "-") {
            WriteGuard::ProtectDescriptor(0);
        } else {
            WriteGuard::ProtectFile(options.scriptPath);
        }
    }
    if (std::string refused = RefusedTracePath(); !refused.empty()) {
        Say(refused);
        return 2;
    }
    stopSignals = std::make_unique<StopSignals>();

    OpenDataFolder(folder);
    return 0;
}

int Application::StartEngine(std::uint64_t seed) {
    engine = std::make_unique<Engine>();
    if (!options.tracePath.empty()) {
        std::string error;
        trace = TraceWriter::Open(
            options.tracePath, engine->GetClock(), [this] { return RealSeconds(); }, &error);
        if (!trace) {
            Say(error + "; check the path given to --trace");
            return 2;
        }
        Trace::AddSink(trace.get());
    }
    Trace::Write(TraceEvents::kStart, [&](TraceEvent& e) {
        e.Field("version", CORVELLA_VERSION).Field("seed", static_cast<unsigned long long>(seed));
        e.Field("headless", options.headless).Field("dt", options.dt);
        e.Field("dataDir", dataFolder.string()).Field("ephemeral", !temporaryFolder.empty());
        // What was stored changes the run, so a trace tells it: these values in a fresh data
        // folder replay the run.
        e.RawField("stored", DumpEvent::StoredValues(store.get()));
        e.Field("gamesRecord", games->LoadedRecord());
    });
    return 0;
}

int Application::AddBackends() {
    engine->SetStore(store.get());

    VideoConfig video;
    video.headless = options.headless;
    video.width = options.windowWidth;
    video.height = options.windowHeight;
    video.sizeGiven = options.windowSizeGiven;
    if (!options.headless) {
        // The window's place is kept with the player's other values, by the run that holds them.
        video.placementFile = dataFolder / VideoConfig::kPlacementFileName;
        video.savePlacement = lock.Held();
        video.drawIcon = GameIcon::Draw;
        video.appId = CORVELLA_APP_ID;
    }
    std::string error;
    std::unique_ptr<VideoSystem> videoSystem = CreateVideo(video, &error);
    if (!videoSystem) {
        Say(options.headless ? error : error + "; to play without a display, run with --headless");
        End("failure");
        return 1;
    }
    engine->AddSystem(std::move(videoSystem));
    if (!options.headless) {
        running = this;
        X11Events::OnConnectionLost(&Application::DisplayLost);
    }
    engine->AddSystem(std::make_unique<InputSystem>(!options.headless));
    StartRecording();
    engine->AddSystem(CreateAudio(options.headless));
    if (options.headless) {
        engine->AddSystem(std::make_unique<HeadlessRewardedAds>());
    } else {
        engine->AddSystem(std::make_unique<LocalRewardedAds>());
    }
    engine->AddSystem(std::move(games));
    if (options.noAds) {
        ServiceControls::SetAdsReady(false);
        if (auto* standIn = dynamic_cast<RewardedAdsStandIn*>(RewardedAds::Find(*engine)))
            standIn->SetNeverReady();
    }
    Device::UseSystemUrlOpener(!options.headless);
    return 0;
}

void Application::StartDrivers(std::uint64_t seed) {
    autopilot = std::make_unique<Autopilot>(*engine, seed);
    autopilot->SetSkill(options.skill);
    autopilot->SetEnabled(options.autoplay || mode == Mode::OneGame);
    actions = std::make_unique<GameActions>(*engine, *autopilot, options.noAds);
    if (mode == Mode::Script) {
        std::istream& in = options.scriptPath == "-" ? std::cin : static_cast<std::istream&>(scriptFile);
        runner = std::make_unique<ScriptRunner>(in, *actions);
        // Standard input reports its read errors through stdio, not through the stream.
        if (options.scriptPath == "-") runner->SetReadFailed([] { return std::ferror(stdin) != 0; });
        runner->WaitForFirstFrameBeforeClicks();
        // The lines before the first that takes frames act before the game starts up, as
        // settings of the device would: `games signedin no` or `ads ready no` at the top of a
        // script hold from the first sign-in and the first offer on.
        runner->BeforeFrame();
    }
}

int Application::LoadGame() {
    if (registerContent) registerContent(*engine);
    if (!engine->LoadScene(kGameScene)) {
        Say("the game's scene 'Game' is not registered; content/ must register it");
        End("failure");
        return 1;
    }
    if (replayGame) replayGame->Attach();
    return 0;
}

void Application::StartRecording() {
    Replay::Header header;
    header.build = BuildIdentity();
    header.seed = runSeed;
    for (const auto& [key, value] : store->Values()) header.stored.emplace_back(key, value);
    header.width = options.windowWidth;
    header.height = options.windowHeight;
    header.ads = options.headless ? Replay::AdsStandIn::Headless : Replay::AdsStandIn::Window;
    header.noAds = options.noAds;
    auto folder = std::make_unique<ReplayFolder>();
    if (folderWritable) folder->Use(dataFolder);
    recorder = &engine->AddSystem(std::make_unique<ReplayRecorder>(std::move(header), std::move(folder)));
    // The screens' replay buttons open this folder's games.
    engine->AddSystem(std::make_unique<ReplayShelf>(dataFolder, !options.headless));
    replayGame = std::make_unique<ReplayGame>(*engine, *recorder);
}

double Application::FrameDelta() {
    if (options.headless) return options.dt;
    // A window runs on real time: a frame's time step is the real time since the last frame
    // began. Where presenting does not wait for the display, frames begin on fixed deadlines
    // one refresh interval apart (FrameDeadlines); a window that cannot be seen wakes less
    // often. The first frame does not wait.
    using Clock = std::chrono::steady_clock;
    double interval = 0.0;
    bool vsync = false;
    if (const VideoSystem* video = engine->FindSystem<VideoSystem>()) {
        vsync = video->Vsync() && !video->Hidden();
        interval = video->Hidden() ? 1.0 / kHiddenFps : video->FrameInterval();
    }
    auto now = Clock::now();
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    if (engine->GetClock().FrameCount() == 0 || interval <= 0.0) {
        deadlines.Restart(now);
    } else if (vsync) {
        // The present waits for the display, which paces the frames; the loop only keeps a
        // present that does not wait after all from running away.
        const auto earliest = lastFrameTime + std::chrono::duration_cast<Clock::duration>(step * kVsyncSlack);
        if (now < earliest) SleepUntil(earliest);
        now = Clock::now();
        deadlines.Restart(now);
    } else {
        const Clock::time_point deadline = deadlines.Next(now, step);
        if (now < deadline) SleepUntil(deadline);
        now = Clock::now();
    }
    const double delta = std::chrono::duration<double>(now - lastFrameTime).count();
    lastFrameTime = now;
    return delta;
}

void Application::SleepUntil(std::chrono::steady_clock::time_point deadline) {
    // The system's sleep wakes late by a scheduler's whim; the last stretch is waited out
    // by yielding, so frames begin within a fraction of a millisecond of their deadline.
    const auto early = deadline - std::chrono::microseconds(kSpinMicroseconds);
    if (std::chrono::steady_clock::now() < early) std::this_thread::sleep_until(early);
    while (std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

double Application::WindowStep(double realDelta) {
    // Whole ticks of the replay's coding, the rounding carried to the next frame so the steps
    // add up to the real time: a window's replay then costs a byte or so a frame for its step.
    windowRealSum += realDelta;
    const auto ticks = static_cast<std::int64_t>(std::llround(windowRealSum * Replay::kTicksPerSecond));
    const double step = static_cast<double>(ticks - windowTicks) / Replay::kTicksPerSecond;
    windowTicks = ticks;
    return step;
}

std::string Application::RefusedTracePath() const {
    if (options.tracePath.empty() || options.tracePath == "-") return {};
    const std::string refusal = WriteGuard::Refusal(options.tracePath);
    if (refusal.empty()) return {};
    const std::string given = "the trace '" + Shortened(options.tracePath) + "' " + refusal;
    return given + (refusal.starts_with("is the script")
                        ? " and would overwrite it; give --trace another file"
                        : "; give --trace a file outside it");
}

void Application::OpenDataFolder(const std::filesystem::path& folder) {
    std::string why;
    FolderAccess access = FolderAccess::ReadWrite;
    if (!DataFolder::CanSearch(folder, &why)) {
        Say("cannot look into the data folder '" + folder.string() + "' (" + why +
            "); playing with the defaults and saving nothing (check the folder's permissions)");
        store = std::make_unique<KeyValueStore>();
        games = std::make_unique<LocalGamesService>(std::filesystem::path(), GamesRegistration());
        return;
    }
    dataFolder = folder;
    const FolderLock::Outcome outcome = lock.Acquire(folder, &why);
    if (outcome == FolderLock::Outcome::Taken) {
        Say("another corvella is using the data folder '" + folder.string() +
            "'; this run keeps its values in memory and saves nothing");
        access = FolderAccess::ReadOnly;
    } else if (outcome == FolderLock::Outcome::Unavailable) {
        // Without the lock nothing tells this run from another on the same folder.
        Say("cannot lock the data folder (" + why +
            "); this run keeps its values in memory and saves nothing");
        access = FolderAccess::ReadOnly;
    } else {
        // Only the holder of the folder may: another instance's write may be under way.
        SafeFile::RemoveStaleTemporaries(
            folder, {KeyValueStore::kFileName, LocalGamesService::kFileName, ScreenshotFile::kExtension});
        folderWritable = true;
    }
    store = std::make_unique<KeyValueStore>(folder, access);
    games = std::make_unique<LocalGamesService>(folder, GamesRegistration(), access);
    if (access == FolderAccess::ReadWrite) {
        store->SetWriteCheck([this] { return lock.StillHeld(); });
        games->SetWriteCheck([this] { return lock.StillHeld(); });
    }
}

int Application::Loop() {
    int status = 0;
    // For the window benchmarks: each window frame's real time step, in microseconds, a line
    // each, into the file CORVELLA_FRAME_TIMES names.
    if (const char* file = std::getenv("CORVELLA_FRAME_TIMES");
        file != nullptr && *file != '\0' && !options.headless) {
        frameTimes = std::make_unique<std::ofstream>(file);
        if (!*frameTimes) frameTimes.reset();
    }
    lastFrameTime = std::chrono::steady_clock::now();
    for (;;) {
        if (StopSignals::Caught()) {
            End("signal");
            break;
        }
        // A run whose trace is lost has lost what it was run for.
        if (trace && trace->Failed()) {
            End("error");
            break;
        }
        if (runner) {
            const ScriptRunner::State state = runner->BeforeFrame();
            // A signal cuts a read of the script short: that is no end of the script.
            if (StopSignals::Caught()) continue;
            if (state == ScriptRunner::State::Failed) {
                const ScriptFailure& f = runner->Failure();
                Say("script line " + std::to_string(f.line) + ": " + f.message);
                if (f.exitStatus == 2) {
                    Trace::Write(TraceEvents::kError,
                                 [&](TraceEvent& e) { e.Field("line", f.line).Field("message", f.message); });
                }
                End(f.exitStatus == 2 ? "error" : "failure");
                return f.exitStatus;
            }
            if (state == ScriptRunner::State::Quit) {
                Device::Quit();
                runner.reset();
            } else if (state == ScriptRunner::State::Finished) {
                runner.reset();
                // Headless, the script is the run; in a window the player goes on.
                if (options.headless) {
                    End("script");
                    break;
                }
            }
        }
        if (engine->QuitRequested()) {
            End("quit");
            break;
        }
        if (options.seconds && realElapsed + kTimeTolerance >= *options.seconds) {
            End("seconds");
            break;
        }
        if (mode == Mode::OneGame && OneGameOver()) break;

        autopilot->BeforeFrame();
        const double delta = options.headless ? FrameDelta() : WindowStep(FrameDelta());
        // The delta before frame N is the time frame N - 1 took; the first builds the first screen.
        if (Frames() >= 2) longestFrame = std::max(longestFrame, delta);
        if (frameTimes) *frameTimes << static_cast<long long>(delta * 1e6) << '\n';
        // A window given --dt still waits for the display, but the game, the script's waits
        // and its limits advance by the fixed step: a window test runs the same frames
        // however busy the machine is, and a long game in it passes in a fraction of the time.
        const double step = options.dtGiven ? options.dt : delta;
        engine->Frame(step);
        if (replayGame) replayGame->AfterFrame();
        realElapsed += step;
        if (runner) runner->AfterFrame(step);
    }
    if (trace && trace->Failed()) status = 1;
    return status;
}

bool Application::OneGameOver() {
    const PlayState play = PlayState::Read();
    const bool over = play.gameOverShown;
    // Frame time bounds the run too, should the game clock stand still (a screen left open
    // at time scale 0 that the autopilot does not answer).
    const bool limit = engine->GetClock().Time() >= maxGameSeconds ||
                       (maxLevel > 0 && play.level >= maxLevel) || realElapsed >= 2.0 * maxGameSeconds;
    if (!over && !limit) return false;
    lastGame.level = play.level;
    lastGame.score = play.level * PlayState::kScorePerLevel;
    lastGame.gameSeconds = engine->GetClock().Time();
    lastGame.realSeconds = RealSeconds();
    lastGame.secondChance = play.secondChanceUsed;
    lastGame.reason = over ? "gameover" : "limit";
    End(lastGame.reason);
    if (printSummary) {
        std::cout << SummaryLine(lastGame) << " ephemeral=" << (temporaryFolder.empty() ? "no" : "yes")
                  << " data_dir=" << dataFolder.string() << std::endl;
    }
    return true;
}

void Application::DisplayLost() {
    if (running != nullptr) running->End("error");
    Say("the connection to the display was lost (the X server ended); the run ends here");
    std::cerr.flush();
    // Nothing of the window system can be called again; the files are written and closed.
    std::_Exit(1);
}

void Application::End(const std::string& reason) {
    if (ended) return;
    ended = true;
    // A game still being played when the run stops is kept as left.
    if (recorder && replayGame && replayGame->InGame())
        recorder->EndRun(replayGame->Now(Replay::EndReason::Left));
    const unsigned long long frames = Frames();
    Trace::Write(TraceEvents::kEnd, [&](TraceEvent& e) {
        e.Field("frames", frames).Field("reason", reason);
        // A window's frames run on real time: how long the longest took is part of the run.
        if (!options.headless) e.Field("longestFrameMs", longestFrame * 1000.0);
    });
}
