/*
 * Refills each subject's bucket by the time passed since its last request, then takes one token or
 * reports the wait; one mutex guards the whole map.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

std::optional<int> RateLimiter::Take(const std::string& subject, std::int64_t nowMs) {
    if (perMinute <= 0) {
        return std::nullopt;
    }
    const double perMs = perMinute / 60000.0;
    std::lock_guard lock(mutex);
    if (buckets.size() > 100000) {
        // Forget the buckets that have filled up again: they hold nothing a new one would not.
        std::erase_if(buckets, [&](const auto& b) {
            return b.second.tokens + (nowMs - b.second.atMs) * perMs >= perMinute;
        });
    }
    auto [it, fresh] = buckets.try_emplace(subject, Bucket{static_cast<double>(perMinute), nowMs});
    Bucket& b = it->second;
    if (!fresh) {
        // A clock that steps back adds nothing, and the refill stops at `perMinute`.
        b.tokens = std::min<double>(perMinute, b.tokens + std::max<std::int64_t>(0, nowMs - b.atMs) * perMs);
        b.atMs = nowMs;
    }
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return std::nullopt;
    }
    // At 120 a minute an empty bucket needs 500 ms, which rounds up to 1 second.
    return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perMs / 1000.0)));
}
