#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/BoundedProcess.h"
#include "server/ReplayVerifier.h"

/// Verifies replays with the game's own `--verify`, one bounded child process per replay, with
/// the game build that recorded it: several builds side by side, each asked its identity
/// (`--build-id`) at start.
class GameVerifier final : public ReplayVerifier {
public:
    /// Nothing, and `why`, when a game cannot be run or says no identity.
    static std::optional<GameVerifier> Start(const std::vector<std::string>& games,
                                             const std::string& workFolder, const ProcessBounds& bounds,
                                             std::string& why);

    std::vector<std::string> Builds() const override;
    VerifyOutcome Verify(const std::string& replay) override;

private:
    GameVerifier(std::map<std::string, std::string> builds, std::string workFolder, ProcessBounds bounds)
        : games(std::move(builds)), workFolder(std::move(workFolder)), bounds(bounds) {}

    std::map<std::string, std::string> games;  ///< build identity → program
    std::string workFolder;
    ProcessBounds bounds;
};

/// The `key=value` fields of a line such as `verified=yes level=12 ...`.
std::map<std::string, std::string> LineFields(const std::string& line);
