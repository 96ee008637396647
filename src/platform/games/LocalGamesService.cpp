#include "platform/games/LocalGamesService.h"

#include <algorithm>
#include <iostream>
#include <system_error>

#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/automation/ServiceControls.h"
#include "platform/games/Social.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Notice.h"

namespace fs = std::filesystem;

namespace {
// The `games` trace event and its actions.
constexpr const char* kSignIn = "signin";
constexpr const char* kAchievement = "achievement";
constexpr const char* kIncrement = "increment";
constexpr const char* kLeaderboard = "leaderboard";
constexpr const char* kShowAchievements = "showAchievements";
constexpr const char* kShowLeaderboard = "showLeaderboard";

/// Traces a request: its action, the fields `fill` adds, whether it was taken and, if not, why.
template <class Fill>
void TraceRequest(const char* action, bool ok, const char* refusal, Fill&& fill) {
    Trace::Write(TraceEvents::kGames, [&](TraceEvent& e) {
        e.Field("action", action);
        fill(e);
        e.Field("ok", ok);
        if (refusal != nullptr) e.Field("refused", refusal);
    });
}

void NoFields(TraceEvent& /*e*/) {}
}  // namespace

LocalGamesService::LocalGamesService(fs::path dataFolder, GamesCatalog games, FolderAccess access)
    : catalog(std::move(games)), saves(access == FolderAccess::ReadWrite) {
    if (!dataFolder.empty()) {
        file = dataFolder / kFileName;
        Load();
    }
    MakeRoomAhead();
}

void LocalGamesService::MakeRoomAhead() {
    // Everything a first unlock needs, made now: a record entry for each registered
    // achievement not in the record yet (moved in when first reported), room for the
    // record's text and the banner's text, and room for the answers of a frame.
    std::size_t longestTitle = 0;
    for (const GamesCatalog::Entry& a : catalog.achievements) {
        longestTitle = std::max(longestTitle, a.title.size());
        if (record.achievements.find(a.id) == record.achievements.end())
            spareAchievements.emplace(a.id, GamesRecord::Achievement{});
    }
    record.SerializeInto(serialized);
    serialized.reserve(2 * serialized.size() + 64 * (catalog.achievements.size() + 1));
    unlockText.reserve(std::char_traits<char>::length(kUnlockedNotice) + 1 + longestTitle);
    answers.reserve(8);
    dueAnswers.reserve(8);
}

void LocalGamesService::AdoptSpare(std::string_view achievementId) {
    if (record.achievements.find(achievementId) != record.achievements.end()) return;
    if (auto spare = spareAchievements.find(achievementId); spare != spareAchievements.end())
        record.achievements.insert(spareAchievements.extract(spare));
}

void LocalGamesService::OnAdded(Engine& /*engine*/) {
    // The engine's service settings reach this stand-in from now on.
    ServiceControls::AttachGames(this);
}

LocalGamesService::~LocalGamesService() {
    if (screen != nullptr) screen->ForgetService();
    ServiceControls::DetachGames(this);
    Social::Forget(this);
}

void LocalGamesService::Load() {
    std::error_code ec;
    if (!fs::exists(file, ec)) return;  // nothing unlocked or submitted yet
    if (auto text = SafeFile::ReadAll(file, kMaxFileBytes)) {
        if (auto parsed = GamesRecord::Parse(*text)) {
            record = std::move(*parsed);
            loaded = true;
            return;
        }
    }
    if (!saves) {
        // The file belongs to the instance that holds the folder; it is not ours to move.
        std::cerr << "corvella: the games record " << file.string()
                  << " is unreadable; leaving it untouched and keeping achievements in memory for this run\n";
        return;
    }
    backup = SafeFile::KeepAside(file);
    if (backup.empty()) {
        std::cerr << "corvella: the games record " << file.string()
                  << " is unreadable and could not be moved aside; leaving it untouched and keeping "
                     "achievements in memory for this run (move or delete the file to start afresh)\n";
        // Never overwrite a file we could not keep aside.
        file.clear();
        return;
    }
    std::cerr << "corvella: the games record " << file.string() << " is unreadable; kept it as "
              << backup.string() << " and starting with no achievements\n";
}

bool LocalGamesService::Save() {
    if (file.empty() || !saves) return true;
    if (writeCheck && !writeCheck()) {
        saves = false;
        return false;
    }
    std::string error;
    record.SerializeInto(serialized);
    const bool ok = SafeFile::WriteAtomically(file, serialized, &error, {.followLinks = true});
    if (!ok && !toldWriteFailure) {
        toldWriteFailure = true;
        std::cerr << "corvella: cannot save achievements in " << file.string() << " (" << error
                  << "); keeping them in memory for this run (check that the data folder is writable)\n";
    }
    return ok;
}

void LocalGamesService::Initialize(const GamesClientConfiguration& /*configuration*/) {
    initialized = true;
}

void LocalGamesService::Activate() {
    Social::SetActive(this);
}

const char* LocalGamesService::RefusalFor(std::string_view id, bool isAchievement) const {
    if (!initialized) return "not initialised";
    if (!signedIn) return "signed out";
    if (!GamesRecord::IsValidId(id)) return "bad identifier";
    if (!catalog.Empty()) {
        const auto* entry = isAchievement ? catalog.FindAchievement(id) : catalog.FindLeaderboard(id);
        if (entry == nullptr) return "unknown identifier";
    }
    return nullptr;
}

void LocalGamesService::Answer(GamesCompletion done, bool success) {
    if (done) answers.emplace_back(std::move(done), success);
}

void LocalGamesService::Authenticate(GamesCompletion done) {
    const char* refusal = !initialized ? "not initialised" : !signInAllowed ? "sign-in failed" : nullptr;
    if (refusal == nullptr) signedIn = true;
    TraceRequest(kSignIn, refusal == nullptr, refusal, NoFields);
    Answer(std::move(done), refusal == nullptr);
}

void LocalGamesService::ReportProgress(std::string_view achievementId, double percent, GamesCompletion done) {
    const char* refusal = RefusalFor(achievementId, true);
    bool ok = refusal == nullptr;
    if (ok) {
        const bool was = record.IsUnlocked(achievementId);
        AdoptSpare(achievementId);
        record.ReportProgress(achievementId, percent);
        ok = Save();
        if (!was) AnnounceUnlock(achievementId);
    }
    TraceRequest(kAchievement, ok, refusal,
                 [&](TraceEvent& e) { e.Field("id", achievementId).Field("percent", percent); });
    Answer(std::move(done), ok);
}

void LocalGamesService::IncrementAchievement(std::string_view achievementId, std::int32_t steps,
                                             GamesCompletion done) {
    const char* refusal = RefusalFor(achievementId, true);
    bool ok = refusal == nullptr;
    if (ok) {
        const bool was = record.IsUnlocked(achievementId);
        AdoptSpare(achievementId);
        record.Increment(achievementId, steps);
        ok = Save();
        if (!was) AnnounceUnlock(achievementId);
    }
    TraceRequest(kIncrement, ok, refusal,
                 [&](TraceEvent& e) { e.Field("id", achievementId).Field("steps", steps); });
    Answer(std::move(done), ok);
}

void LocalGamesService::ReportScore(std::int64_t score, std::string_view leaderboardId,
                                    GamesCompletion done) {
    const char* refusal = RefusalFor(leaderboardId, false);
    bool ok = refusal == nullptr;
    if (ok) {
        record.AddScore(leaderboardId, score);
        ok = Save();
    }
    TraceRequest(kLeaderboard, ok, refusal, [&](TraceEvent& e) {
        e.Field("id", leaderboardId).Field("score", static_cast<long long>(score));
    });
    Answer(std::move(done), ok);
}

void LocalGamesService::AnnounceUnlock(std::string_view achievementId) {
    // As a phone's games service does: a short banner with the achievement's name, once.
    if (!record.IsUnlocked(achievementId)) return;
    const GamesCatalog::Entry* entry = catalog.FindAchievement(achievementId);
    unlockText.assign(kUnlockedNotice);
    unlockText += '\n';
    unlockText += entry != nullptr ? std::string_view(entry->title) : achievementId;
    Notice::Show(unlockText);
}

void LocalGamesService::ShowAchievementsUI() {
    Show(GamesScreen::Kind::Achievements);
}

void LocalGamesService::ShowLeaderboardUI() {
    Show(GamesScreen::Kind::Leaderboards);
}

void LocalGamesService::Show(GamesScreen::Kind kind) {
    const char* action = kind == GamesScreen::Kind::Achievements ? kShowAchievements : kShowLeaderboard;
    const char* refusal = !initialized ? "not initialised" : !signedIn ? "signed out" : nullptr;
    TraceRequest(action, refusal == nullptr, refusal, NoFields);
    if (refusal != nullptr || !Engine::HasCurrent()) return;
    if (screen != nullptr) screen->Close();  // the newer screen takes its place
    screen = &GamesScreen::Open(Engine::Current().CurrentScene(), *this, kind);
}

void LocalGamesService::SetSignedIn(bool on) {
    signInAllowed = on;
    signedIn = on;
}

void LocalGamesService::PreUpdate() {
    // The back key closes the service's screen, as it closes a phone's service screen, and
    // goes no further: the game under the screen never sees it.
    if (screen != nullptr && Input::GetKeyDown(Key::Back)) {
        screen->Close();
        screen = nullptr;
        if (Engine::HasCurrent()) {
            if (InputSystem* input = InputSystem::Find(Engine::Current())) input->ConsumeKeyDown(Key::Back);
        }
    }
    if (answers.empty()) return;
    // A handler may make a new request; its answer waits for the next frame.
    // The two lists trade places, each keeping its storage.
    dueAnswers.swap(answers);
    for (auto& [done, success] : dueAnswers) done(success);
    dueAnswers.clear();
}

void LocalGamesService::ScreenClosed(const GamesScreen* closed) {
    if (screen == closed) screen = nullptr;
}
