#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// What verifying one replay found.
struct VerifyOutcome {
    bool verified = false;
    std::string reason;  ///< one line, when not verified
    std::string build;
    std::int64_t seed = 0;
    int level = 0;
    std::int64_t score = 0;
    std::int64_t gameMs = 0;
    std::int64_t frames = 0;
    std::int64_t cpuMs = 0;  ///< CPU time the verification took, reading the header included
};

/// Re-plays a submitted replay and says what game it was. The server never takes a level or a
/// score from anything else.
class ReplayVerifier {
public:
    virtual ~ReplayVerifier() = default;
    /// The build identities it can verify.
    virtual std::vector<std::string> Builds() const = 0;
    virtual VerifyOutcome Verify(const std::string& replay) = 0;
};
