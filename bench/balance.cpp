// Plays seeded games headless with the autopilot at one skill, as a fresh installation would
// (tutorial first, rewarded video ready), one after another, and prints one line per game:
//   skill=S seed=N level=L game_s=G second_chance=0|1 reason=gameover|limit real_s=R
// A game that reaches level 200 or 30 minutes of game time is stopped there, as in
// bench/autoplay. scripts/balance runs many of these side by side and sums them up.
//   bench_balance SKILL FIRST_SEED [GAMES]
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "app/Application.h"
#include "content/GameContent.h"

namespace {
constexpr int kMaxLevel = 200;
constexpr double kMaxGameSeconds = 30.0 * 60.0;

template <class T>
bool Read(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}
}  // namespace

int main(int argc, char** argv) {
    double skill = 1.0;
    unsigned long long firstSeed = 0;
    int games = 1;
    if (argc < 3 || argc > 4 || !Read(argv[1], skill) || !(skill >= 0.0 && skill <= 1.0) ||
        !Read(argv[2], firstSeed) || (argc == 4 && (!Read(argv[3], games) || games <= 0))) {
        std::fprintf(stderr, "usage: bench_balance SKILL FIRST_SEED [GAMES]   (SKILL from 0 to 1)\n");
        return 2;
    }
    for (int i = 0; i < games; ++i) {
        const unsigned long long seed = firstSeed + static_cast<unsigned long long>(i);
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("corvella-balance-" + std::to_string(getpid()) + "-" + std::to_string(i));
        RunOptions options;
        options.headless = true;
        options.seed = seed;
        options.skill = skill;
        options.dataDir = folder.string();
        Application app(options, RegisterGameContent);
        app.SetOneGameLimits(kMaxLevel, kMaxGameSeconds);
        app.SetPrintSummary(false);
        const int status = app.Run();
        std::filesystem::remove_all(folder);
        if (status != 0) {
            std::fprintf(stderr, "bench_balance: skill %g seed %llu ended with status %d\n", skill, seed,
                         status);
            return 1;
        }
        const GameSummary& g = app.LastGame();
        std::printf("skill=%g seed=%llu level=%d game_s=%.1f second_chance=%d reason=%s real_s=%.3f\n", skill,
                    seed, g.level, g.gameSeconds, g.secondChance ? 1 : 0, g.reason.c_str(), g.realSeconds);
        std::fflush(stdout);
    }
    return 0;
}
