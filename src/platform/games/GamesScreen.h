#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"

class GameObject;
class LocalGamesService;
class Scene;

/// The local games service's own screen, drawn over the game on a canvas of its own: the
/// achievements (each unlocked or not) or the best submissions of each leaderboard. A click
/// anywhere on it, or the back key, closes it.
class GamesScreen final : public Component {
public:
    static constexpr const char* kObjectName = "GamesServiceScreen";
    /// The object that takes the closing click (`click GamesScreenClose` in a script).
    static constexpr const char* kCloseButton = "GamesScreenClose";
    /// Above every canvas of the game.
    static constexpr int kSortingOrder = 10000;

    enum class Kind { Achievements, Leaderboards };

    /// Builds the screen of `kind` in `scene` from what `service` holds.
    static GamesScreen& Open(Scene& scene, LocalGamesService& service, Kind kind);

    /// Takes the screen away now (its object goes at the end of the frame).
    void Close();

    Kind GetKind() const { return kind; }
    /// The rows shown, one text each, top to bottom (the title first).
    const std::vector<std::string>& Rows() const { return rows; }

    void OnDestroy() override;
    /// The service is going away first; the screen stops telling it.
    void ForgetService() { service = nullptr; }

private:
    void Build(const LocalGamesService& from);
    void AddRow(std::string text, std::string state, bool highlighted);

    LocalGamesService* service = nullptr;
    Kind kind = Kind::Achievements;
    std::vector<std::string> rows;
    GameObject* panel = nullptr;
};
