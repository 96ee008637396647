#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/SafeFile.h"
#include "platform/automation/GamesControl.h"
#include "platform/games/GamesCatalog.h"
#include "platform/games/GamesClient.h"
#include "platform/games/GamesRecord.h"
#include "platform/games/GamesScreen.h"

/// The games-service client of a desktop or headless run: one local player, who signs in
/// whenever asked unless a script said `games signedin no`. Achievements and leaderboard
/// submissions are kept in one file in the data folder, written atomically on every change;
/// an unreadable file is kept aside and the service starts afresh. Its achievements and
/// leaderboard screens are drawn over the game and closed by a click or the back key.
///
/// Every request is traced as a `games` event; answers reach their completion handlers at
/// the next frame, as a phone's service answers later.
class LocalGamesService final : public EngineSystem, public GamesClient, public GamesControl {
public:
    static constexpr const char* kFileName = "games.txt";
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

    /// Keeps its record in `dataFolder` / kFileName; an empty folder keeps it in memory only,
    /// and so does ReadOnly after loading the file. With a non-empty `catalog`, requests for
    /// identifiers it does not hold are refused.
    LocalGamesService(std::filesystem::path dataFolder, GamesCatalog catalog,
                      FolderAccess access = FolderAccess::ReadWrite);
    ~LocalGamesService() override;
    /// Asked before each write of the record; once it says no, the record stays in memory.
    void SetWriteCheck(FolderWriteCheck check) { writeCheck = std::move(check); }
    /// Announces itself to the engine's script controls, which hand over any setting made
    /// earlier.
    void OnAdded(Engine& engine) override;

    // --- GamesClient ---------------------------------------------------------------------
    void Initialize(const GamesClientConfiguration& configuration) override;
    void Activate() override;
    bool IsAuthenticated() const override { return signedIn; }
    void Authenticate(GamesCompletion done) override;
    void ReportProgress(std::string_view achievementId, double percent, GamesCompletion done) override;
    void IncrementAchievement(std::string_view achievementId, std::int32_t steps,
                              GamesCompletion done) override;
    void ReportScore(std::int64_t score, std::string_view leaderboardId, GamesCompletion done) override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;

    // --- GamesControl: `games signedin yes|no` ---------------------------------------------
    /// yes: the player is signed in from now on; no: signed out, and sign-ins fail until yes.
    void SetSignedIn(bool on) override;

    // --- EngineSystem ----------------------------------------------------------------------
    /// Delivers the answers of the requests made since the last frame.
    void PreUpdate() override;

    const GamesRecord& Record() const { return record; }
    const GamesCatalog& Catalog() const { return catalog; }
    const std::filesystem::path& FilePath() const { return file; }
    /// True when a record file was read at start.
    bool LoadedRecord() const { return loaded; }
    /// Where an unreadable record file was moved at start, empty if none was.
    const std::filesystem::path& BackupPath() const { return backup; }
    /// The service's screen shown over the game, or null.
    GamesScreen* OpenScreen() const { return screen; }
    /// Called by the screen when it goes away.
    void ScreenClosed(const GamesScreen* closed);

private:
    void Load();
    bool Save();
    /// Why a request for `id` cannot be served now, or null when it can.
    const char* RefusalFor(std::string_view id, bool isAchievement) const;
    void Answer(GamesCompletion done, bool success);
    void Show(GamesScreen::Kind kind);

    GamesCatalog catalog;
    /// The first line of the notice of a newly unlocked achievement; its title is the second.
    static constexpr const char* kUnlockedNotice = "Achievement unlocked";
    /// Shows the notice of an achievement that a request has just unlocked.
    void AnnounceUnlock(std::string_view achievementId);
    void MakeRoomAhead();
    /// Moves the entry made ahead for `achievementId` into the record, if it has none yet.
    void AdoptSpare(std::string_view achievementId);
    std::filesystem::path file;
    std::filesystem::path backup;
    GamesRecord record;
    FolderWriteCheck writeCheck;
    bool saves = true;
    bool loaded = false;
    bool initialized = false;
    bool signedIn = false;
    bool signInAllowed = true;
    bool toldWriteFailure = false;
    std::vector<std::pair<GamesCompletion, bool>> answers;
    std::vector<std::pair<GamesCompletion, bool>> dueAnswers;
    /// Entries for registered achievements the record has not seen yet.
    std::map<std::string, GamesRecord::Achievement, std::less<>> spareAchievements;
    /// The record's text as last written, and the banner's text: storage kept between writes.
    std::string serialized;
    std::string unlockText;
    GamesScreen* screen = nullptr;
};
