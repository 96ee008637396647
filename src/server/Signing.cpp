/*
 * Wraps libsodium in std::string helpers: hex and base64 text, random values, the signing message,
 * signature checks, the daily seed and player key pairs. Keys, signatures and hashes travel as raw
 * bytes inside std::string, and ToHex, FromHex, ToBase64 and FromBase64 convert at the edges. A
 * signer passes the result of SigningMessage to PlayerKey::Sign, and the checking side must
 * rebuild the same bytes for SignatureValid. StartSodium has to succeed before the rest is used.
 */
#include "server/Signing.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool StartSodium() {
    return sodium_init() >= 0;
}

std::string ToHex(std::string_view bytes) {
    // One byte longer than the digits, because sodium_bin2hex also writes a closing NUL; pop_back
    // drops it again.
    std::string out(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                   bytes.size());
    out.pop_back();
    return out;
}

std::optional<std::string> FromHex(std::string_view hex, std::size_t bytes) {
    if (hex.size() != bytes * 2) {
        return std::nullopt;
    }
    std::string out(bytes, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_hex2bin stops at the first non-hex character and still reports
    // success, so the length and the stopping point are checked as well.
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), hex.data(), hex.size(),
                       nullptr, &length, &end) != 0 ||
        length != bytes || end != hex.data() + hex.size()) {
        return std::nullopt;
    }
    return out;
}

std::string ToBase64(std::string_view bytes) {
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    // The encoded length counts the closing NUL, so the string is cut back to the text before it
    // is returned.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), variant);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> FromBase64(std::string_view text) {
    // Room for the largest possible result: 8 characters decode to at most 6 bytes and get 9. The
    // real length is set after decoding.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

std::string RandomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    return ToHex(raw);
}

std::uint32_t RandomSeed() {
    // The draw is 0 to 0x7ffffffe, so adding 1 gives 1 to 0x7fffffff: never zero, and it fits a
    // signed 32-bit integer.
    return randombytes_uniform(0x7fffffffu) + 1;
}

// The body enters as 64 lower-case hex digits, so its size and line breaks do not affect the
// layout. There is no newline after the nonce; any change to the separators or their order
// invalidates signatures made over the old form.
std::string SigningMessage(std::string_view method, std::string_view path, std::string_view body,
                           std::string_view time, std::string_view nonce) {
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(body.data()), body.size());
    std::string message;
    message.append(method).append("\n").append(path).append("\n");
    message.append(ToHex(std::string_view(reinterpret_cast<const char*>(hash), sizeof hash))).append("\n");
    message.append(time).append("\n").append(nonce);
    return message;
}

bool SignatureValid(std::string_view publicKey, std::string_view message, std::string_view signature) {
    // libsodium gets bare pointers and reads fixed sizes from them, so a key or signature of the
    // wrong length must be turned away first.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES) {
        return false;
    }
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

std::uint32_t DailySeed(std::string_view secret, std::string_view day) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    // The init, update and final calls accept a secret of any length, where the one-shot function
    // expects a fixed-size key.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    const std::string message = "corvella daily " + std::string(day);
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    crypto_auth_hmacsha256_final(&state, mac);
    // Big-endian, with the top bit cleared: the bytes ff 00 00 01 give 0x7f000001. Zero becomes 1,
    // which keeps the same range as RandomSeed.
    const std::uint32_t n = (std::uint32_t{mac[0]} << 24 | std::uint32_t{mac[1]} << 16 |
                             std::uint32_t{mac[2]} << 8 | std::uint32_t{mac[3]}) &
                            0x7fffffffu;
    return n == 0 ? 1 : n;
}

PlayerKey PlayerKey::Generate() {
    PlayerKey key;
    key.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    key.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(key.publicKey.data()),
                        reinterpret_cast<unsigned char*>(key.secretKey.data()));
    return key;
}

std::optional<PlayerKey> PlayerKey::LoadOrCreate(const std::string& path, std::string& why) {
    // The file holds the 64-byte secret key, whose second half is the public key.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        // The spare byte exposes a file that is too long: it reads as 65 bytes and fails the
        // check, where a 64-byte buffer would accept its beginning.
        std::string secret(crypto_sign_SECRETKEYBYTES + 1, '\0');
        const ssize_t n = read(fd, secret.data(), secret.size());
        close(fd);
        if (n != static_cast<ssize_t>(crypto_sign_SECRETKEYBYTES)) {
            why = path + " is not a key pair (it must hold exactly 64 bytes); move it away to make a new one";
            return std::nullopt;
        }
        secret.resize(crypto_sign_SECRETKEYBYTES);
        PlayerKey key;
        key.secretKey = secret;
        key.publicKey = secret.substr(crypto_sign_SECRETKEYBYTES - crypto_sign_PUBLICKEYBYTES);
        return key;
    }
    // Only a missing file leads to a new key. Other errors, such as denied access or a symbolic
    // link refused by O_NOFOLLOW, stop here, so an existing identity is not replaced.
    if (errno != ENOENT) {
        why = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    PlayerKey key = Generate();
    // With O_EXCL, a file that appeared since the first open makes this one fail instead of being
    // overwritten.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot make " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const bool written =
        write(fd, key.secretKey.data(), key.secretKey.size()) == static_cast<ssize_t>(key.secretKey.size()) &&
        fsync(fd) == 0;
    close(fd);
    // A partly written file would be refused as a key pair by the next call, so it is removed to
    // let that call start afresh.
    if (!written) {
        unlink(path.c_str());
        why = "cannot write " + path;
        return std::nullopt;
    }
    return key;
}

// Needs the full 64-byte secretKey that Generate or LoadOrCreate fills in. The length output is
// passed as null because the signature size is fixed.
std::string PlayerKey::Sign(std::string_view message) const {
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(secretKey.data()));
    return signature;
}
