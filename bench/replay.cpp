// What replays cost and how fast they verify. Plays seeded one-game runs headless at a skill
// (the `corvella` program, each in a fresh data folder), then verifies each game's replay the
// way the leaderboard does (`corvella --headless --replay FILE --verify`, a process of its own),
// and plays a game in a real window on an X server of its own with the recorder timed. Prints
//   replay games=N skill=S verify_speed=X bytes_per_minute=B bytes_max=M verified=K/N
//   record renderer=NAME size=540x960 frames=F record_us_per_frame=U frame_ms=T record_cost_pct=P
// verify_speed: game seconds verified per real second, median over the games (the process
// started and ended included); bytes_per_minute: a replay's bytes per minute of its game,
// median; record_cost_pct: the time the recorder takes in a window's frames, in per cent of
// those frames' time (60 frames a second, paced as a display would).
//   bench_replay [--games N] [--skill S] [--window-seconds S] [--corvella PATH]
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "Process.h"
#include "app/Autopilot.h"
#include "app/BuildIdentity.h"
#include "app/ReplayGame.h"
#include "content/GameContent.h"
#include "content/services/GamesRegistration.h"
#include "core/StoredKeys.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/ads/LocalRewardedAds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/games/LocalGamesService.h"
#include "platform/input/InputSystem.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/video/Video.h"

namespace {
namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

/// `key=` of a line of key=value fields, or "".
std::string Value(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key + "=");
    if (at == std::string::npos || (at > 0 && line[at - 1] != ' ')) return {};
    const std::size_t from = at + key.size() + 1;
    return line.substr(from, line.find_first_of(" \n", from) - from);
}

/// The program's standard output; false unless it exited with `want`.
bool Run(const std::vector<std::string>& args, std::string& out, int want = 0) {
    std::optional<bench::Child> c = bench::Spawn(args, bench::Environment({}), "/dev/null");
    if (!c) return false;
    char buffer[4096];
    for (ssize_t n; (n = ::read(c->out, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(c->out);
    int status = 0;
    ::waitpid(c->pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == want;
}

/// The recorder with the time it takes in each frame summed: it stands in the engine exactly
/// where the recorder does and hands every call on.
class TimedRecorder final : public ReplayLog {
public:
    explicit TimedRecorder(std::unique_ptr<ReplayRecorder> r) : inner(std::move(r)) {}
    void OnAdded(Engine& engine) override { inner->OnAdded(engine); }
    void ReadInput() override {
        Timed([&] { inner->ReadInput(); });
    }
    void EndFrame() override {
        Timed([&] { inner->EndFrame(); });
    }
    void NoteSetting(Replay::Setting s, std::int32_t v, float seconds) override {
        inner->NoteSetting(s, v, seconds);
    }
    void NoteStoreEdit(std::string_view key, std::int32_t v) override { inner->NoteStoreEdit(key, v); }
    void NoteAdsResult(int result) override { inner->NoteAdsResult(result); }
    void GameStarted(int paddle) override { inner->GameStarted(paddle); }
    void GameEnded(const Replay::End& end, bool best) override { inner->GameEnded(end, best); }
    ReplayRecorder& Inner() { return *inner; }
    double seconds = 0.0;

private:
    template <class F>
    void Timed(F f) {
        const Steady::time_point begin = Steady::now();
        f();
        seconds += std::chrono::duration<double>(Steady::now() - begin).count();
    }
    std::unique_ptr<ReplayRecorder> inner;
};

struct WindowFigures {
    std::string renderer = "none";
    long frames = 0;
    double recordSeconds = 0.0;
    double frameSeconds = 0.0;
    bool ok = false;
};

/// A game in a window under Xvfb: the engine as a window run builds it, the autopilot at
/// `skill` playing, frames paced at 60 a second on deadlines.
WindowFigures PlayInAWindow(double skill, double seconds) {
    WindowFigures figures;
    bench::Xvfb xvfb("600x1000x24");
    if (!xvfb.Running()) return figures;
    ::setenv("DISPLAY", xvfb.Display().c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path folder =
        fs::temp_directory_path() / ("corvella-bench-replay-window-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    {
        Random::Seed(1);
        KeyValueStore store(folder);
        store.SetInt(StoredKeys::kTut, 1);
        Engine engine;
        engine.SetStore(&store);
        std::string error;
        std::unique_ptr<VideoSystem> video =
            CreateVideo({.headless = false, .width = 540, .height = 960}, &error);
        if (!video) {
            std::fprintf(stderr, "bench_replay: no window: %s\n", error.c_str());
            return figures;
        }
        engine.AddSystem(std::move(video));
        // The game's one window and the renderer SDL chose for it.
        if (SDL_Window* window = SDL_GetWindowFromID(1)) {
            SDL_RendererInfo info{};
            if (SDL_Renderer* r = SDL_GetRenderer(window); r != nullptr && SDL_GetRendererInfo(r, &info) == 0)
                figures.renderer = info.name;
        }
        engine.AddSystem(std::make_unique<InputSystem>(true));
        Replay::Header header;
        header.build = BuildIdentity();
        header.seed = 1;
        for (const auto& [key, value] : store.Values()) header.stored.emplace_back(key, value);
        header.width = 540;
        header.height = 960;
        header.ads = Replay::AdsStandIn::Window;
        auto replays = std::make_unique<ReplayFolder>();
        replays->Use(folder);
        TimedRecorder& recorder = engine.AddSystem(
            std::make_unique<TimedRecorder>(std::make_unique<ReplayRecorder>(header, std::move(replays))));
        engine.AddSystem(CreateAudio(false));
        engine.AddSystem(std::make_unique<LocalRewardedAds>());
        engine.AddSystem(std::make_unique<LocalGamesService>(folder, GamesRegistration()));
        Autopilot autopilot(engine, 1);
        autopilot.SetSkill(skill);
        autopilot.SetEnabled(true);
        ReplayGame game(engine, recorder);
        recorder.Inner().SetGameSide(&game);
        RegisterGameContent(engine);
        engine.LoadScene("Game");
        game.Attach();

        const auto frame = std::chrono::nanoseconds(16'666'667);
        const Steady::time_point start = Steady::now();
        Steady::time_point deadline = start;
        Steady::time_point last = deadline;
        const Steady::time_point end =
            deadline + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
        while (Steady::now() < end && !engine.QuitRequested()) {
            autopilot.BeforeFrame();
            const Steady::time_point now = Steady::now();
            const double delta = std::chrono::duration<double>(now - last).count();
            last = now;
            engine.Frame(std::round(delta * Replay::kTicksPerSecond) / Replay::kTicksPerSecond);
            game.AfterFrame();
            ++figures.frames;
            deadline += frame;
            std::this_thread::sleep_until(deadline);
        }
        figures.frameSeconds = std::chrono::duration<double>(Steady::now() - start).count();
        figures.recordSeconds = recorder.seconds;
        figures.ok = figures.frames > 0;
        game.Detach();
        recorder.Inner().SetGameSide(nullptr);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return figures;
}
}  // namespace

int main(int argc, char** argv) {
    int games = 20;
    double skill = 0.7;
    double windowSeconds = 30.0;
    std::string corvella = CORVELLA_BINARY;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--games" && more) {
            games = std::atoi(argv[++i]);
        } else if (a == "--skill" && more) {
            skill = std::atof(argv[++i]);
        } else if (a == "--window-seconds" && more) {
            windowSeconds = std::atof(argv[++i]);
        } else if (a == "--corvella" && more) {
            corvella = argv[++i];
        } else {
            std::fprintf(
                stderr,
                "usage: bench_replay [--games N] [--skill S] [--window-seconds S] [--corvella PATH]\n");
            return 2;
        }
    }
    const fs::path root = fs::temp_directory_path() / ("corvella-bench-replay-" + std::to_string(::getpid()));
    std::vector<double> speeds;
    std::vector<double> rates;
    double bytesMax = 0.0;
    int verified = 0;
    char skillText[32];
    std::snprintf(skillText, sizeof skillText, "%g", skill);
    for (int seed = 1; seed <= games; ++seed) {
        const fs::path data = root / std::to_string(seed);
        std::string summary;
        if (!Run({corvella, "--headless", "--seed", std::to_string(seed), "--skill", skillText, "--data-dir",
                  data.string()},
                 summary)) {
            std::fprintf(stderr, "bench_replay: the game of seed %d failed\n", seed);
            continue;
        }
        fs::path file;
        for (const auto& e : fs::directory_iterator(data / "replays")) {
            if (e.path().filename().string().starts_with("game-")) file = e.path();
        }
        if (file.empty()) continue;
        const double bytes = static_cast<double>(fs::file_size(file));
        std::string line;
        const Steady::time_point begin = Steady::now();
        const bool ok = Run({corvella, "--headless", "--replay", file.string(), "--verify"}, line);
        const double real = std::chrono::duration<double>(Steady::now() - begin).count();
        const double gameSeconds = std::atof(Value(line, "game_s").c_str());
        std::printf("game seed=%d level=%s game_s=%.1f bytes=%.0f verify_s=%.3f %s\n", seed,
                    Value(line, "level").c_str(), gameSeconds, bytes, real, ok ? "verified" : "NOT VERIFIED");
        if (ok && Value(line, "verified") == "yes") ++verified;
        if (gameSeconds > 0 && real > 0) {
            speeds.push_back(gameSeconds / real);
            rates.push_back(bytes / (gameSeconds / 60.0));
        }
        bytesMax = std::max(bytesMax, bytes);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    std::printf(
        "replay games=%d skill=%s verify_speed=%.0f bytes_per_minute=%.0f bytes_max=%.0f verified=%d/%d\n",
        games, skillText, bench::Median(speeds), bench::Median(rates), bytesMax, verified, games);
    std::fflush(stdout);

    const WindowFigures w = PlayInAWindow(skill, windowSeconds);
    if (!w.ok) {
        std::printf("record renderer=%s size=540x960 frames=0 record_cost_pct=unmeasured\n",
                    w.renderer.c_str());
        return 1;
    }
    std::printf(
        "record renderer=%s size=540x960 frames=%ld record_us_per_frame=%.1f frame_ms=%.2f "
        "record_cost_pct=%.3f\n",
        w.renderer.c_str(), w.frames, 1e6 * w.recordSeconds / static_cast<double>(w.frames),
        1e3 * w.frameSeconds / static_cast<double>(w.frames), 100.0 * w.recordSeconds / w.frameSeconds);
    return verified == games ? 0 : 1;
}
