#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The headers of a signed request.
inline constexpr const char* kKeyHeader = "X-Corvella-Key";
inline constexpr const char* kTimeHeader = "X-Corvella-Time";
inline constexpr const char* kNonceHeader = "X-Corvella-Nonce";
inline constexpr const char* kSignatureHeader = "X-Corvella-Signature";

/// Starts libsodium once; false when it cannot (no source of randomness).
bool StartSodium();

std::string ToHex(std::string_view bytes);
/// Lower- or upper-case hex of exactly `bytes` bytes; nothing for anything else.
std::optional<std::string> FromHex(std::string_view hex, std::size_t bytes);
std::string ToBase64(std::string_view bytes);
/// Standard base64 with padding; nothing for anything else.
std::optional<std::string> FromBase64(std::string_view text);
std::string RandomHex(std::size_t bytes);
std::uint32_t RandomSeed();

/// What a signature covers: the method, the path, the SHA-256 of the body, the time in
/// seconds since 1970 and the nonce, one to a line.
std::string SigningMessage(std::string_view method, std::string_view path, std::string_view body,
                           std::string_view time, std::string_view nonce);
bool SignatureValid(std::string_view publicKey, std::string_view message, std::string_view signature);

/// The seed of a UTC day ("2027-01-04") from the server's secret: HMAC-SHA256 of the day,
/// its first bytes as a positive 31-bit number.
std::uint32_t DailySeed(std::string_view secret, std::string_view day);

/// A player's Ed25519 key pair.
struct PlayerKey {
    std::string publicKey;  ///< 32 bytes
    std::string secretKey;  ///< 64 bytes, never logged

    static PlayerKey Generate();
    /// Reads the key pair kept at `path`, or makes one there (mode 0600, a link not
    /// followed); nothing when the file is unreadable or not a key.
    static std::optional<PlayerKey> LoadOrCreate(const std::string& path, std::string& why);
    std::string PublicHex() const { return ToHex(publicKey); }
    std::string Sign(std::string_view message) const;
};
