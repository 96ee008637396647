#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/ReplayVerifier.h"
#include "server/Store.h"

/// The server's time: milliseconds since 1970. Tests give one they move by hand.
using ServerClock = std::function<std::int64_t()>;
ServerClock WallClock();

/// Why a verified game's own time does not fit the real time that passed between its ticket
/// and its submission, or nothing when it fits: more than 5 % plus 5 s longer is a game made
/// faster than it could be played, less than half is one slowed down to be easier.
std::optional<std::string> TimeProblem(std::int64_t gameMs, std::int64_t realMs);

/// Verifiers that take submissions from the queue in the database, verify them and record the
/// verdict. Any number of them, in any number of processes on any machines, share one queue.
class VerifierPool {
public:
    VerifierPool(Store& store, ReplayVerifier& verifier, ServerClock clock, std::int64_t leaseMs)
        : store(store), verifier(verifier), clock(std::move(clock)), leaseMs(leaseMs) {}
    ~VerifierPool() { Stop(); }

    void Start(int threads);
    void Stop();
    /// A submission was just queued: a waiting verifier looks at once.
    void Wake();
    /// Verifies one queued submission on the calling thread; false when the queue was empty.
    bool VerifyNext();

private:
    void Run();

    Store& store;
    ReplayVerifier& verifier;
    ServerClock clock;
    std::int64_t leaseMs;
    std::vector<std::thread> threads;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable woken;
    std::uint64_t wakes = 0;
};
