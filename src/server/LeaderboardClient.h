#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/Signing.h"

namespace httplib {
class Client;
}

/// An answer: the status (0 when the server could not be reached) and the body.
struct ClientAnswer {
    int status = 0;
    std::string body;
    std::string retryAfter;  ///< the Retry-After header of a 429
    std::string etag;
    std::string cacheControl;
};

/// A player's side of the API over one keep-alive connection: signs each request with the
/// player's key, the given time and a fresh nonce. For tools, tests and benchmarks.
class LeaderboardClient {
public:
    LeaderboardClient(const std::string& host, int port, PlayerKey key);
    ~LeaderboardClient();

    /// A signed POST; `seconds` is the time it says it was made (seconds since 1970).
    ClientAnswer Post(const std::string& path, const std::string& body, std::int64_t seconds);
    /// A signed POST with the nonce given (to show that a used one is refused).
    ClientAnswer Post(const std::string& path, const std::string& body, std::int64_t seconds,
                      const std::string& nonce);
    /// A POST with the signature headers as given.
    ClientAnswer PostWithHeaders(const std::string& path, const std::string& body, const std::string& keyHex,
                                 const std::string& time, const std::string& nonce,
                                 const std::string& signatureHex);
    /// A GET, sending If-None-Match when `etag` is given.
    ClientAnswer Get(const std::string& path, const std::string& etag = "");
    /// POST without signature headers.
    ClientAnswer PostUnsigned(const std::string& path, const std::string& body);

    const PlayerKey& Key() const { return key; }

private:
    std::unique_ptr<httplib::Client> http;
    PlayerKey key;
};
