/*
 * Plays a recorded run back through a real engine, either in a window at an adjustable speed or as
 * fast as possible to check that it ends as recorded. `Load` reads and checks the file, then
 * `Playback` builds the engine from the header and hands the recorded input to it as a system.
 * From there `Step` runs one recorded frame at a time until the recording ends or the state
 * differs. The verifying loop calls `Step` without pause, while `Watch` paces it against the wall
 * clock.
 */
#include "app/ReplayRun.h"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

#include "app/BuildIdentity.h"
#include "app/PlayState.h"
#include "app/ReplayGame.h"
#include "app/TraceWriter.h"
#include "content/services/GamesRegistration.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/ads/HeadlessRewardedAds.h"
#include "platform/ads/LocalRewardedAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/automation/ServiceControls.h"
#include "platform/device/Device.h"
#include "platform/games/LocalGamesService.h"
#include "platform/input/InputSystem.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayViewer.h"
#include "platform/video/Video.h"

namespace {
// Both limits are powers of two, so four doublings or four halvings from 1 reach them exactly, and
// stepping back returns to exactly 1.
constexpr double kMinSpeed = 1.0 / 16.0;
constexpr double kMaxSpeed = 16.0;

/// The file read and checked, or a one-line reason on `err` (status 2).
struct Loaded {
    Replay::File file;
    Replay::Stream stream;
};

std::optional<Loaded> Load(const std::string& path, std::ostream& err, bool checkBuild) {
    std::string error;
    std::optional<Replay::File> file = Replay::ReadFile(path, &error);
    if (!file) {
        err << "corvella: refused: " << error << "\n";
        return std::nullopt;
    }
    // Checked before the body is decoded. A recording from another build is refused outright,
    // since a difference in its playback would say nothing about the recording.
    if (checkBuild && file->header.build != BuildIdentity()) {
        err << "corvella: refused: '" << path << "' was recorded by build " << file->header.build
            << "; this is build " << BuildIdentity() << ", which plays it differently\n";
        return std::nullopt;
    }
    std::optional<Replay::Stream> stream = Replay::DecodeStream(file->body, &error);
    if (!stream) {
        err << "corvella: refused: '" << path << "' is " << error << "\n";
        return std::nullopt;
    }
    return Loaded{std::move(*file), std::move(*stream)};
}

/// One run of a replay: the engine set up as the recorded run was, with the recorded input in
/// place of the devices.
class Playback {
public:
    // Keeps a reference to the options, which must outlive this object. The header is copied first
    // because the file is moved into the player at the end. The generator is seeded before the
    // engine is built, and the store holds only the values saved in the header, so playback starts
    // from the recorded state.
    Playback(const RunOptions& o, Loaded loaded) : options(o) {
        const Replay::Header header = loaded.file.header;
        ServiceControls::ResetSettings();
        Random::Seed(header.seed);
        engine = std::make_unique<Engine>();
        store = std::make_unique<KeyValueStore>();
        for (const auto& [key, value] : header.stored) store->SetInt(key, value);
        playHeader = header;
        player = std::make_unique<ReplayPlayer>(std::move(loaded.file), std::move(loaded.stream));
    }

    // The order matters. The game side refers to the engine and to the player the engine owns, and
    // its destructor calls that player, so it goes first. The trace sink was given the engine's
    // clock, so it is unhooked before the engine is destroyed. The store is a member destroyed
    // after this body, hence later than the engine that points to it.
    ~Playback() {
        game.reset();
        if (trace) Trace::RemoveSink(trace.get());
        engine.reset();
        trace.reset();
        ServiceControls::ResetSettings();
    }

    /// Builds everything; false with a line on `err`.
    bool Start(const Application::ContentRegistration& registerContent, std::ostream& err) {
        if (!options.tracePath.empty()) {
            std::string error;
            trace = TraceWriter::Open(
                options.tracePath, engine->GetClock(),
                [this] {
                    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
                },
                &error);
            if (!trace) {
                err << "corvella: " << error << "; check the path given to --trace\n";
                return false;
            }
            Trace::AddSink(trace.get());
        }
        Trace::Write(TraceEvents::kStart, [&](TraceEvent& e) {
            e.Field("version", CORVELLA_VERSION)
                .Field("seed", static_cast<unsigned long long>(playHeader.seed));
            e.Field("headless", options.headless).Field("dt", 0.0).Field("replay", true);
        });
        // The engine gets a plain pointer; this object keeps ownership of the store.
        engine->SetStore(store.get());
        VideoConfig video;
        video.headless = options.headless;
        video.width = playHeader.width;
        video.height = playHeader.height;
        std::string error;
        std::unique_ptr<VideoSystem> videoSystem = CreateVideo(video, &error);
        if (!videoSystem) {
            err << "corvella: " << error
                << (options.headless ? "" : "; to verify without a display, use --headless --verify") << "\n";
            return false;
        }
        engine->AddSystem(std::move(videoSystem));
        engine->AddSystem(std::make_unique<InputSystem>(false));
        // Ownership passes to the engine here and `player` becomes null. `playerSystem` is the way
        // to reach it from now on, so the methods below need a successful `Start`.
        playerSystem = &engine->AddSystem(std::move(player));
        engine->AddSystem(CreateAudio(options.headless));
        if (playHeader.ads == Replay::AdsStandIn::Window) {
            engine->AddSystem(std::make_unique<LocalRewardedAds>());
        } else {
            engine->AddSystem(std::make_unique<HeadlessRewardedAds>());
        }
        engine->AddSystem(std::make_unique<LocalGamesService>(std::filesystem::path(), GamesRegistration()));
        if (playHeader.noAds) {
            ServiceControls::SetAdsReady(false);
            if (auto* standIn = dynamic_cast<RewardedAdsStandIn*>(RewardedAds::Find(*engine)))
                standIn->SetNeverReady();
        }
        Device::UseSystemUrlOpener(false);
        // Constructing it registers it as the player's game side, which happens before the content
        // is registered and the scene is loaded.
        game = std::make_unique<ReplayGame>(*engine, *playerSystem);
        playerSystem->ApplyBeforeFrame();
        if (registerContent) registerContent(*engine);
        if (!engine->LoadScene(Application::kGameScene)) {
            err << "corvella: the game's scene 'Game' is not registered\n";
            return false;
        }
        game->Attach();
        return true;
    }

    /// Runs one frame; false when the replay has no more (or has diverged).
    bool Step() {
        double delta = 0.0;
        // The frame time comes from the recording, not from the wall clock, so playback speed has
        // no influence on what the game computes.
        if (!playerSystem->BeforeFrame(delta)) return false;
        engine->Frame(delta);
        game->AfterFrame();
        lastDelta = delta;
        // The frame that differs has already been run when this returns false, so its state can
        // still be read.
        return !playerSystem->DivergedAt();
    }

    void EndTrace(const char* reason) {
        const unsigned long long frames = engine->GetClock().FrameCount();
        Trace::Write(TraceEvents::kEnd,
                     [&](TraceEvent& e) { e.Field("frames", frames).Field("reason", reason); });
    }

    std::string ResultLine() const {
        const PlayState play = PlayState::Read();
        const bool ok = Verified();
        char line[256];
        std::snprintf(
            line, sizeof line, "verified=%s level=%d score=%d game_s=%.2f frames=%llu checkpoints=%llu/%llu",
            ok ? "yes" : "no", play.level, play.level * PlayState::kScorePerLevel, engine->GetClock().Time(),
            static_cast<unsigned long long>(playerSystem->FramesPlayed()),
            static_cast<unsigned long long>(playerSystem->CheckpointsMatched()),
            static_cast<unsigned long long>(playerSystem->Summary().checkpoints));
        std::string out = line;
        if (!ok) {
            // Without a differing frame, the number of frames played stands in. If 900 frames were
            // recorded and playback stops after 850 with no difference seen, the line ends with
            // `diverged_frame=850`.
            const auto at =
                playerSystem->DivergedAt() ? *playerSystem->DivergedAt() : playerSystem->FramesPlayed();
            out += " diverged_frame=" + std::to_string(at);
        }
        return out;
    }

    // Finding no difference is not enough: a playback that stops early has none either. The frame
    // count, the checkpoint count and the recorded end must agree as well.
    bool Verified() const {
        return !playerSystem->DivergedAt() &&
               playerSystem->FramesPlayed() == playerSystem->Summary().frames &&
               playerSystem->CheckpointsMatched() == playerSystem->Summary().checkpoints &&
               playerSystem->EndMatches();
    }

    double LastDelta() const { return lastDelta; }

    /// The second line of a verification that failed: where and what differed first.
    std::string Difference() const {
        if (Verified()) return {};
        // A differing frame is reported ahead of a short playback, since it also stops the run and
        // so explains the missing frames.
        if (const auto at = playerSystem->DivergedAt())
            return "first difference at frame " + std::to_string(*at) + ": " + playerSystem->Difference();
        if (playerSystem->FramesPlayed() != playerSystem->Summary().frames)
            return "the playback stopped at frame " + std::to_string(playerSystem->FramesPlayed()) + " of " +
                   std::to_string(playerSystem->Summary().frames);
        return "the game did not end as recorded (the level, the score or the frame of its end differ)";
    }

private:
    const RunOptions& options;
    Replay::Header playHeader;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<TraceWriter> trace;
    std::unique_ptr<ReplayPlayer> player;
    ReplayPlayer* playerSystem = nullptr;
    std::unique_ptr<ReplayGame> game;
    // Start of the wall-clock seconds handed to the trace writer, separate from the engine's own
    // clock.
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    double lastDelta = 0.0;
};

int Watch(Playback& playback) {
    using Clock = std::chrono::steady_clock;
    double speed = 1.0;
    bool paused = false;
    bool over = false;
    // Replay time owed to the picture: real time times the speed, spent frame by frame.
    double owed = 0.0;
    Clock::time_point last = Clock::now();
    for (;;) {
        const ReplayViewerKeys keys = ReplayViewer::Poll();
        if (keys.leave) break;
        // Toggles since the last look cancel in pairs: two presses leave the state as it was,
        // three flip it.
        if (keys.pauseToggles % 2 != 0) paused = !paused;
        for (int i = 0; i < keys.faster; ++i) speed = std::min(kMaxSpeed, speed * 2.0);
        for (int i = 0; i < keys.slower; ++i) speed = std::max(kMinSpeed, speed / 2.0);
        // Taken on every pass, paused or not, so the time spent in a pause is not owed when play
        // resumes.
        const Clock::time_point now = Clock::now();
        const double real = std::chrono::duration<double>(now - last).count();
        last = now;
        if (!paused && !over) owed += real * speed;
        // A slow machine catches up by running frames without waiting, a handful at most
        // between two looks at the keys.
        for (int ran = 0; !paused && !over && owed >= 0.0 && ran < 8; ++ran) {
            // With 16 ms frames at double speed, 20 ms of real time owes 40 ms: the debt goes 40,
            // 24, 8, -8, so three frames run. The next waits until the debt is back at 0. Debt
            // left after eight frames carries over to the next pass.
            if (!playback.Step()) {
                // The last picture stays until the viewer leaves.
                over = true;
                break;
            }
            owed -= playback.LastDelta();
        }
        // Paused or over, only the keys need looking at, so a longer sleep spares the processor;
        // while playing, a short one keeps frames close to their time.
        std::this_thread::sleep_for(std::chrono::milliseconds(paused || over ? 30 : 2));
    }
    playback.EndTrace("replay");
    return 0;
}
}  // namespace

namespace ReplayRun {
int Info(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<Replay::File> file = Replay::ReadFile(path, &error);
    if (file) {
        // The decoded stream is dropped; decoding only serves to refuse a file whose body is
        // damaged. The build is not compared, so recordings of other builds can still be
        // described.
        if (!Replay::DecodeStream(file->body, &error)) {
            err << "corvella: refused: '" << path << "' is " << error << "\n";
            return kRefused;
        }
    } else {
        err << "corvella: refused: " << error << "\n";
        return kRefused;
    }
    out << "replay_format=" << file->header.format << " build=" << file->header.build
        << " seed=" << file->header.seed << " paddle=" << file->header.paddle << "\n";
    return 0;
}

int Run(const RunOptions& options, const Application::ContentRegistration& registerContent, std::ostream& out,
        std::ostream& err) {
    std::optional<Loaded> loaded = Load(options.replayPath, err, true);
    if (!loaded) return kRefused;
    Playback playback(options, std::move(*loaded));
    // A failed setup returns 1, which differs from the statuses for verified, diverged and
    // refused.
    if (!playback.Start(registerContent, err)) return 1;
    if (!options.verify) return Watch(playback);
    // The body is empty because `Step` does the work and tells when to stop.
    while (playback.Step()) {
    }
    playback.EndTrace("replay");
    out << playback.ResultLine() << "\n";
    if (const std::string why = playback.Difference(); !why.empty()) out << why << "\n";
    out.flush();
    // Only verification reports a difference through its status; watching returns 0 even then.
    return playback.Verified() ? kVerified : kDiverged;
}
}  // namespace ReplayRun
