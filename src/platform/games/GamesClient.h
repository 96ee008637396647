#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Engine;

/// How a games-service client is set up. The game leaves every option at its default, and the
/// local stand-in has no options of its own; a phone's client adds its options here.
struct GamesClientConfiguration {
    /// The configuration with every option at its default.
    static GamesClientConfiguration Default() { return {}; }
};

/// Receives a request's outcome: true when the service took it. Called once; a client may
/// answer inside the request or later, from the frame loop.
using GamesCompletion = std::function<void(bool success)>;

/// The phone's games-service client: sign-in, achievements, leaderboards and the service's
/// own screens. Requests return at once; while no player is signed in every one of them is
/// refused through its completion handler.
class GamesClient {
public:
    GamesClient() = default;
    GamesClient(const GamesClient&) = delete;
    GamesClient& operator=(const GamesClient&) = delete;
    virtual ~GamesClient() = default;

    /// The client of the engine's device; an in-memory `LocalGamesService` is added to the
    /// engine when it has none (tests and tools that wired no service).
    static GamesClient& Of(Engine& engine);

    /// Sets the client up; requests made before are refused.
    virtual void Initialize(const GamesClientConfiguration& configuration) = 0;
    /// Makes this client the provider behind the generic requests of `Social`.
    virtual void Activate() = 0;
    virtual bool IsAuthenticated() const = 0;
    /// Signs the local player in; the service may show its own screen for it.
    virtual void Authenticate(GamesCompletion done) = 0;
    /// Reports progress in per cent (100 unlocks) for an achievement.
    virtual void ReportProgress(std::string_view achievementId, double percent, GamesCompletion done) = 0;
    /// Adds `steps` steps to an incremental achievement.
    virtual void IncrementAchievement(std::string_view achievementId, std::int32_t steps,
                                      GamesCompletion done) = 0;
    /// Submits a score to a leaderboard.
    virtual void ReportScore(std::int64_t score, std::string_view leaderboardId, GamesCompletion done) = 0;
    /// Opens the service's own achievements screen.
    virtual void ShowAchievementsUI() = 0;
    /// Opens the service's own leaderboard screen, showing every leaderboard of the game.
    virtual void ShowLeaderboardUI() = 0;
};
