/*
 * Worker threads take replays from the shared queue in the store, have each one verified and
 * record the verdict. A replay must pass the verifier itself, then match its ticket's seed, then
 * fit the real time between ticket and submission. A thread goes straight on while it finds work;
 * otherwise it sleeps until a wake, a stop or 100 ms have passed.
 */
#include "server/VerifierPool.h"

#include <chrono>
#include <cstdio>

namespace {

std::string Seconds(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    return text;
}

/// How often an idle verifier looks at the queue for submissions other instances took.
constexpr auto kIdleLook = std::chrono::milliseconds(100);

}  // namespace

ServerClock WallClock() {
    return [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    };
}

std::optional<std::string> TimeProblem(std::int64_t gameMs, std::int64_t realMs) {
    // Scaled by 100 to stay in whole numbers: for 60000 ms of real time the right side is 6800000,
    // so a game of 68000 ms passes and one of 68001 ms is refused.
    if (gameMs * 100 > realMs * 105 + 500000) {
        return "the game's time (" + Seconds(gameMs) + ") exceeds the real time since its ticket (" +
               Seconds(realMs) + ") by more than 5 % plus 5 s";
    }
    if (gameMs * 2 < realMs) {
        return "the game's time (" + Seconds(gameMs) +
               ") is less than half the real time since its ticket (" + Seconds(realMs) + ")";
    }
    return std::nullopt;
}

void VerifierPool::Start(int count) {
    stopping = false;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([this] { Run(); });
    }
}

// Joining waits for verifications under way to finish. A second call finds no threads, so the
// destructor may follow an explicit stop.
void VerifierPool::Stop() {
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so that a thread between testing its wait condition and falling
        // asleep cannot miss the notification.
        stopping = true;
    }
    woken.notify_all();
    for (std::thread& t : threads) {
        t.join();
    }
    threads.clear();
}

void VerifierPool::Wake() {
    {
        std::lock_guard lock(mutex);
        ++wakes;
    }
    woken.notify_one();
}

bool VerifierPool::VerifyNext() {
    const auto claimed = store.ClaimNext(clock(), leaseMs);
    if (!claimed) {
        return false;
    }
    const VerifyOutcome outcome = verifier.Verify(claimed->replay);
    const std::int64_t now = clock();
    std::optional<std::string> refusal;
    if (!outcome.verified) {
        refusal = outcome.reason;
    } else if (outcome.seed != claimed->ticket.seed) {
        refusal = "the replay's seed " + std::to_string(outcome.seed) + " is not its ticket's seed " +
                  std::to_string(claimed->ticket.seed);
    } else {
        // Real time ends at receipt, not at `now`, so time spent in the queue does not count
        // against the player.
        refusal = TimeProblem(outcome.gameMs, claimed->receivedMs - claimed->ticket.issuedMs);
    }
    if (refusal) {
        store.Reject(claimed->id, *refusal, now);
    } else {
        store.Accept(*claimed,
                     VerifiedGame{outcome.build, outcome.level, outcome.score, outcome.gameMs, outcome.frames,
                                  outcome.cpuMs},
                     now);
    }
    return true;
}

void VerifierPool::Run() {
    while (!stopping) {
        bool worked = false;
        try {
            worked = VerifyNext();
        } catch (const std::exception& e) {
            // The submission stays claimed; once its lease runs out a verifier takes it again.
            std::fprintf(stderr, "corvella-server: verification stopped on a database error: %s\n", e.what());
        }
        if (worked) {
            continue;
        }
        // Also reached after an error, so a failing database is tried again after a pause and not
        // in a tight loop.
        std::unique_lock lock(mutex);
        const std::uint64_t seen = wakes;
        woken.wait_for(lock, kIdleLook, [&] { return stopping || wakes != seen; });
    }
}
