// Plays seeded games headless with the autopilot at one skill, as a fresh installation would
// (tutorial first, rewarded video ready), one after another, and prints one line per game:
//   skill=S seed=N level=L game_s=G second_chance=0|1 reason=gameover|limit real_s=R
// A game is played to its game over, whatever level it reaches; only one that lasts
// --max-minutes of game time (default 120) is stopped there, with reason=limit.
// scripts/balance runs many of these side by side and sums them up.
//   bench_balance [--max-minutes M] SKILL FIRST_SEED [GAMES]
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/Application.h"
#include "content/GameContent.h"

namespace {
constexpr double kDefaultMaxMinutes = 120.0;
constexpr int kNoLevelLimit = 0;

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
    double maxMinutes = kDefaultMaxMinutes;
    std::vector<std::string_view> args;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--max-minutes") {
            ok = ok && i + 1 < argc && Read(argv[i + 1], maxMinutes) && maxMinutes > 0.0;
            ++i;
        } else {
            args.push_back(arg);
        }
    }
    if (!ok || args.size() < 2 || args.size() > 3 || !Read(args[0], skill) ||
        !(skill >= 0.0 && skill <= 1.0) || !Read(args[1], firstSeed) ||
        (args.size() == 3 && (!Read(args[2], games) || games <= 0))) {
        std::fprintf(
            stderr,
            "usage: bench_balance [--max-minutes M] SKILL FIRST_SEED [GAMES]   (SKILL from 0 to 1, M "
            "minutes of game time above 0, default 120)\n");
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
        app.SetOneGameLimits(kNoLevelLimit, maxMinutes * 60.0);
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
