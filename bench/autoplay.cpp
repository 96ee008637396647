// Plays seeded games headless with the autopilot, one after another, and prints one line per
// game and then the median level reached and how much faster than real time the games ran:
// speed over the whole games, and speed_late over their frames at levels of 100 and more
// (game seconds per real second; the busiest play). A game that reaches level 200 or 30
// minutes of game time is stopped there.
//   bench_autoplay [GAMES] [FIRST_SEED]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "app/Application.h"
#include "content/GameContent.h"
#include "platform/Engine.h"
#include "platform/EngineSystem.h"
#include "playfield/LevelPlayController.h"

namespace {
constexpr int kLateLevel = 100;

/// Adds up the game and real seconds of the frames played at late levels: each frame's real
/// time runs from one frame's start to the next.
class LateTimer final : public EngineSystem {
public:
    explicit LateTimer(Engine& e) : engine(e) {}
    void ReadInput() override {
        const double now = bench::NowUs() / 1e6;
        const LevelPlayController* flow = LevelPlayController::instance;
        if (late && last > 0.0) realSeconds += now - last;
        late = flow != nullptr && flow->level >= kLateLevel;
        if (late) gameSeconds += engine.GetClock().DeltaTime();
        last = now;
    }
    double gameSeconds = 0.0;
    double realSeconds = 0.0;

private:
    Engine& engine;
    bool late = false;
    double last = 0.0;
};
}  // namespace

int main(int argc, char** argv) {
    constexpr int kMaxLevel = 200;
    constexpr double kMaxGameSeconds = 30.0 * 60.0;
    constexpr double kGoalLevel = 25.0;
    const int games = argc > 1 ? std::atoi(argv[1]) : 20;
    const unsigned long long firstSeed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    if (games <= 0) {
        std::fprintf(stderr, "usage: bench_autoplay [GAMES] [FIRST_SEED]\n");
        return 2;
    }

    std::vector<double> levels;
    double gameSeconds = 0.0;
    double realSeconds = 0.0;
    double lateGame = 0.0, lateReal = 0.0;
    for (int i = 0; i < games; ++i) {
        const unsigned long long seed = firstSeed + static_cast<unsigned long long>(i);
        // A fresh data folder per game, as on a new installation.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("corvella-autoplay-" + std::to_string(getpid()) + "-" + std::to_string(i));
        RunOptions options;
        options.headless = true;
        options.seed = seed;
        options.dataDir = folder.string();
        LateTimer* timer = nullptr;
        Application app(options, [&](Engine& engine) {
            RegisterGameContent(engine);
            timer = &engine.AddSystem(std::make_unique<LateTimer>(engine));
        });
        app.SetOneGameLimits(kMaxLevel, kMaxGameSeconds);
        app.SetPrintSummary(false);
        const int status = app.Run();
        std::filesystem::remove_all(folder);
        if (status != 0) {
            std::fprintf(stderr, "bench_autoplay: game %d ended with status %d\n", i + 1, status);
            return 1;
        }
        const GameSummary& g = app.LastGame();
        std::printf("game=%d seed=%llu level=%d game_s=%.1f real_s=%.3f\n", i + 1, seed, g.level,
                    g.gameSeconds, g.realSeconds);
        std::fflush(stdout);
        levels.push_back(g.level);
        gameSeconds += g.gameSeconds;
        realSeconds += g.realSeconds;
        if (timer != nullptr) {
            lateGame += timer->gameSeconds;
            lateReal += timer->realSeconds;
        }
    }
    std::sort(levels.begin(), levels.end());
    const std::size_t n = levels.size();
    const double median = n % 2 == 1 ? levels[n / 2] : (levels[n / 2 - 1] + levels[n / 2]) / 2.0;
    const auto reached =
        std::count_if(levels.begin(), levels.end(), [](double l) { return l >= kGoalLevel; });
    std::printf("median_level=%.1f speed=%.1f speed_late=%.1f late_game_s=%.1f reached_25=%d/%d\n", median,
                realSeconds > 0.0 ? gameSeconds / realSeconds : 0.0,
                lateReal > 0.0 ? lateGame / lateReal : 0.0, lateGame, static_cast<int>(reached), games);
    return 0;
}
