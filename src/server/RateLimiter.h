#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

/// Token buckets per key or address: `perMinute` requests a minute, as a burst or spread out.
/// Kept in memory: an instance that restarts forgets them, which costs nothing but a burst.
class RateLimiter {
public:
    explicit RateLimiter(int perMinute) : perMinute(perMinute) {}

    /// Takes one request's token; when there is none, the seconds until there is.
    std::optional<int> Take(const std::string& subject, std::int64_t nowMs);

private:
    struct Bucket {
        double tokens = 0;
        std::int64_t atMs = 0;
    };
    int perMinute;
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
};
