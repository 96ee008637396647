// Plays seeded games in which nobody touches anything after Play (the tutorial already seen,
// no rewarded video), so a game has only itself to go on: it must end, and soon. Prints one
// line per game and then how many ended within the limit, the median and highest level
// reached and the longest game in game seconds. A game that has not ended after 900 s of
// game time is stopped there. With PADDLE_X, a finger rests from the start at that world x
// (the paddle parked there) instead.
//   bench_idle [GAMES] [FIRST_SEED] [PADDLE_X]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "content/GameContent.h"

namespace {
constexpr double kEndWithinSeconds = 300.0;
constexpr double kGiveUpSeconds = 900.0;

/// The number after `"key":` in a trace line, or `fallback` when the line has none.
double NumberField(const std::string& line, const std::string& key, double fallback) {
    const std::string quoted = "\"" + key + "\":";
    const std::size_t at = line.find(quoted);
    if (at == std::string::npos) return fallback;
    return std::strtod(line.c_str() + at + quoted.size(), nullptr);
}

struct IdleGame {
    int level = 0;
    double overAt = -1.0;  ///< game seconds of the game over; -1 when it never came
};

IdleGame Read(const std::filesystem::path& tracePath) {
    IdleGame game;
    std::ifstream in(tracePath);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("\"ev\":\"level\"") != std::string::npos) {
            game.level = std::max(game.level, static_cast<int>(NumberField(line, "level", 0.0)));
        } else if (game.overAt < 0.0 && line.find("\"ev\":\"raise\"") != std::string::npos &&
                   line.find("\"name\":\"OnGameOver\"") != std::string::npos) {
            game.overAt = NumberField(line, "t", -1.0);
        }
    }
    return game;
}
}  // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::atoi(argv[1]) : 20;
    const unsigned long long firstSeed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const std::string parkedAt = argc > 3 ? argv[3] : "";
    if (games <= 0) {
        std::fprintf(stderr, "usage: bench_idle [GAMES] [FIRST_SEED] [PADDLE_X]\n");
        return 2;
    }

    std::vector<int> levels;
    int ended = 0;
    double secondsMax = 0.0;
    for (int i = 0; i < games; ++i) {
        const unsigned long long seed = firstSeed + static_cast<unsigned long long>(i);
        // A fresh data folder per game, as on a new installation whose player has seen the
        // tutorial.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("corvella-idle-" + std::to_string(getpid()) + "-" + std::to_string(i));
        std::filesystem::create_directories(folder);
        const std::filesystem::path script = folder / "idle.script";
        const std::filesystem::path trace = folder / "idle.trace";
        {
            std::ofstream s(script);
            s << "store Tut 1\n"
                 "click OnPlayButtonClicked\n";
            if (!parkedAt.empty()) s << "touchworld " << parkedAt << " -4\n";
            s << "until raise name=OnGameOver within " << kGiveUpSeconds << "\n";
        }
        RunOptions options;
        options.headless = true;
        options.noAds = true;
        options.seed = seed;
        options.dataDir = (folder / "data").string();
        options.scriptPath = script.string();
        options.tracePath = trace.string();
        // Status 2 is the `until` running out: the game did not end.
        const int status = Application(options, RegisterGameContent).Run();
        const IdleGame game = Read(trace);
        std::filesystem::remove_all(folder);
        if (status != 0 && status != 2) {
            std::fprintf(stderr, "bench_idle: game %d ended with status %d\n", i + 1, status);
            return 1;
        }
        const double seconds = game.overAt >= 0.0 ? game.overAt : kGiveUpSeconds;
        if (game.overAt >= 0.0 && game.overAt <= kEndWithinSeconds) ++ended;
        secondsMax = std::max(secondsMax, seconds);
        levels.push_back(game.level);
        std::printf("game=%d seed=%llu level=%d over=%s game_s=%.1f\n", i + 1, seed, game.level,
                    game.overAt >= 0.0 ? "yes" : "no", seconds);
        std::fflush(stdout);
    }
    std::sort(levels.begin(), levels.end());
    const std::size_t n = levels.size();
    const double median = n % 2 == 1 ? levels[n / 2] : (levels[n / 2 - 1] + levels[n / 2]) / 2.0;
    std::printf("games=%d ended=%d level_median=%.1f level_max=%d seconds_max=%.1f\n", games, ended, median,
                levels.back(), secondsMax);
    return 0;
}
