/*
 * Sends a player's requests to the leaderboard server and copies each answer into a plain
 * ClientAnswer. Both signing posts end in PostWithHeaders: the shorter one draws a fresh nonce,
 * the longer one signs method, path, body, time and nonce. Get and PostUnsigned send no signature.
 */
#include "server/LeaderboardClient.h"

#include <httplib.h>

namespace {

ClientAnswer From(const httplib::Result& r) {
    ClientAnswer a;
    // No response leaves the status at 0; a header the response lacks gives an empty string.
    if (r) {
        a.status = r->status;
        a.body = r->body;
        a.retryAfter = r->get_header_value("Retry-After");
        a.etag = r->get_header_value("ETag");
        a.cacheControl = r->get_header_value("Cache-Control");
    }
    return a;
}

}  // namespace

LeaderboardClient::LeaderboardClient(const std::string& host, int port, PlayerKey key)
    : http(std::make_unique<httplib::Client>(host, port)), key(std::move(key)) {
    http->set_keep_alive(true);
    http->set_tcp_nodelay(true);
    http->set_read_timeout(60, 0);
}

// Defined here because the header only declares httplib::Client, and unique_ptr needs the full
// type to delete it.
LeaderboardClient::~LeaderboardClient() = default;

ClientAnswer LeaderboardClient::Post(const std::string& path, const std::string& body, std::int64_t seconds) {
    return Post(path, body, seconds, RandomHex(16));
}

ClientAnswer LeaderboardClient::Post(const std::string& path, const std::string& body, std::int64_t seconds,
                                     const std::string& nonce) {
    // The signed text and the header must carry the same digits, as the server rebuilds the
    // message from the header.
    const std::string time = std::to_string(seconds);
    const std::string signature = ToHex(key.Sign(SigningMessage("POST", path, body, time, nonce)));
    return PostWithHeaders(path, body, key.PublicHex(), time, nonce, signature);
}

ClientAnswer LeaderboardClient::PostWithHeaders(const std::string& path, const std::string& body,
                                                const std::string& keyHex, const std::string& time,
                                                const std::string& nonce, const std::string& signatureHex) {
    const httplib::Headers headers = {
        {kKeyHeader, keyHex}, {kTimeHeader, time}, {kNonceHeader, nonce}, {kSignatureHeader, signatureHex}};
    return From(http->Post(path.c_str(), headers, body, "application/json"));
}

ClientAnswer LeaderboardClient::Get(const std::string& path, const std::string& etag) {
    if (etag.empty()) {
        return From(http->Get(path.c_str()));
    }
    return From(http->Get(path.c_str(), httplib::Headers{{"If-None-Match", etag}}));
}

ClientAnswer LeaderboardClient::PostUnsigned(const std::string& path, const std::string& body) {
    return From(http->Post(path.c_str(), body, "application/json"));
}
