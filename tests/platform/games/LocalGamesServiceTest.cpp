/*
 * Checks the games service that keeps its record in a local folder: what it stores, what it
 * refuses, how it answers and when it announces an unlock. Requests change the record and its file
 * at once, while their completion handlers wait for the next PreUpdate. Persistence is tested by
 * building a second service on the same folder, whose constructor reads the file back. Requests
 * are accepted only after Initialize and a sign-in, which SignedIn performs in that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "../../services/ServiceTestSupport.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/games/LocalGamesService.h"
#include "platform/ui/Notice.h"

namespace fs = std::filesystem;
using service_test::TempFolder;

namespace {
// One board and two achievements, so that a test can report one achievement and check that the
// other stays untouched.
const GamesCatalog kCatalog{
    {{"ach_a", "A", "first"}, {"ach_b", "B", "second"}},
    {{"board", "Board", "levels"}},
};

/// Remembers the one answer a request gets.
struct Answer {
    // Empty until an answer comes, which keeps "not answered yet" apart from an answer of false.
    std::optional<bool> value;
    int calls = 0;
    GamesCompletion Handler() {
        // The lambda holds a pointer to this Answer, so the Answer must stay in place until the
        // service has delivered the reply.
        return [this](bool ok) {
            value = ok;
            ++calls;
        };
    }
};

// Hands back the service it was given, so a request can be chained onto the call.
LocalGamesService& SignedIn(LocalGamesService& service) {
    service.Initialize(GamesClientConfiguration::Default());
    service.Authenticate(nullptr);
    return service;
}

// Binary mode keeps line ends as they are, so comparisons are byte for byte.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
}  // namespace

TEST(LocalGamesService, KeepsUnlocksAndTheBestSubmissionsInTheDataFolderAcrossRuns) {
    TempFolder dir;
    {
        // The inner scope ends this service before the next one opens the folder, so what is
        // checked below can only have come from the file.
        LocalGamesService service(dir.path, kCatalog);
        SignedIn(service);
        Answer unlock;
        service.ReportProgress("ach_a", 100.0, unlock.Handler());
        service.ReportProgress("ach_b", 40.0, nullptr);
        EXPECT_FALSE(unlock.value.has_value()) << "answers come later, not inside the request";
        // Twelve scores go in and ten are kept, highest first: 37 leads the list, and the two
        // lowest, 2 and 1, drop out.
        for (std::int64_t s : {5, 37, 3, 12, 1, 2, 8, 9, 10, 11, 4, 6})
            service.ReportScore(s, "board", nullptr);
        service.PreUpdate();
        EXPECT_EQ(unlock.value, true);
        // A second update must not deliver the same answer again.
        service.PreUpdate();
        EXPECT_EQ(unlock.calls, 1);
    }
    LocalGamesService again(dir.path, kCatalog);
    EXPECT_TRUE(again.Record().IsUnlocked("ach_a"));
    EXPECT_FALSE(again.Record().IsUnlocked("ach_b"));
    EXPECT_EQ(again.Record().Scores("board"), (std::vector<std::int64_t>{37, 12, 11, 10, 9, 8, 6, 5, 4, 3}));
    EXPECT_TRUE(again.BackupPath().empty());
}

TEST(LocalGamesService, RefusesThroughTheHandlerWhileSignedOutUninitialisedOrAskedForAnUnknownId) {
    TempFolder dir;
    LocalGamesService service(dir.path, kCatalog);
    Answer early;
    service.ReportScore(7, "board", early.Handler());  // before Initialize

    service.Initialize(GamesClientConfiguration::Default());
    // Signing out before Authenticate makes the sign-in itself answer false, and the requests
    // after it are refused as well.
    service.SetSignedIn(false);
    Answer signIn, progress, steps, score;
    service.Authenticate(signIn.Handler());
    service.ReportProgress("ach_a", 100.0, progress.Handler());
    service.IncrementAchievement("ach_a", 3, steps.Handler());
    service.ReportScore(7, "board", score.Handler());
    service.ShowAchievementsUI();
    service.ShowLeaderboardUI();
    service.PreUpdate();
    // One PreUpdate answers all five, including the score reported before Initialize. A handler
    // that was never called would fail here too, because an empty optional is not equal to false.
    for (const Answer* a : {&early, &signIn, &progress, &steps, &score}) EXPECT_EQ(a->value, false);
    EXPECT_FALSE(service.IsAuthenticated());
    EXPECT_EQ(service.OpenScreen(), nullptr);
    EXPECT_TRUE(service.Record().achievements.empty());
    EXPECT_TRUE(service.Record().Scores("board").empty());
    EXPECT_FALSE(fs::exists(service.FilePath())) << "a refused request writes nothing";

    service.SetSignedIn(true);
    Answer unknown, known;
    // Signed in again, the same score is refused for an unknown board and accepted for a known
    // one, so the id alone makes the difference.
    service.ReportScore(7, "no_such_board", unknown.Handler());
    service.ReportScore(7, "board", known.Handler());
    service.PreUpdate();
    EXPECT_EQ(unknown.value, false);
    EXPECT_EQ(known.value, true);
}

TEST(LocalGamesService, AnUnreadableRecordIsKeptAsideWithOneLineAndTheServiceStartsAfresh) {
    TempFolder dir;
    const fs::path file = dir.path / LocalGamesService::kFileName;
    {
        LocalGamesService service(dir.path, kCatalog);
        SignedIn(service).ReportScore(9, "board", nullptr);
    }
    // Cut short: the end line that counts the entries is missing.
    std::string text = ReadText(file);
    // Searching from the back finds the last "end", so the cut falls at the closing line. Were it
    // absent, rfind would give npos and resize would throw.
    text.resize(text.rfind("end"));
    // The temporary stream is closed at the end of this statement, so the shortened text is on
    // disk before the next service reads it.
    std::ofstream(file, std::ios::binary) << text;

    // Capturing has to start before the constructor runs, because that is where the record is read
    // and the line is written.
    testing::internal::CaptureStderr();
    LocalGamesService service(dir.path, kCatalog);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(service.Record().Scores("board").empty());
    ASSERT_FALSE(service.BackupPath().empty());
    EXPECT_EQ(ReadText(service.BackupPath()), text) << "what the player had is kept as it was";

    // The fresh record must be writable too: a third service finds only the 4, and nothing of the
    // 9 that was set aside.
    SignedIn(service).ReportScore(4, "board", nullptr);
    EXPECT_EQ(LocalGamesService(dir.path, kCatalog).Record().Scores("board"), (std::vector<std::int64_t>{4}));
}

TEST(LocalGamesService, ANewUnlockShowsANoticeWithTheAchievementsNameOnce) {
    TempFolder dir;
    Engine engine;  // the notice is shown in its scene
    LocalGamesService service(dir.path, kCatalog);
    SignedIn(service);
    service.ReportProgress("ach_b", 40.0, nullptr);
    EXPECT_EQ(Notice::Current(), nullptr) << "progress short of an unlock says nothing";
    service.ReportProgress("ach_a", 100.0, nullptr);
    ASSERT_NE(Notice::Current(), nullptr);
    EXPECT_EQ(Notice::Current()->Text(), "Achievement unlocked\nA");
    // Hiding the notice makes Current() null again, so a second announcement would show up in the
    // check below.
    engine.CurrentScene().Find(Notice::kObjectName)->SetActive(false);
    service.ReportProgress("ach_a", 100.0, nullptr);
    EXPECT_EQ(Notice::Current(), nullptr) << "an achievement already unlocked is not announced again";
}

TEST(LocalGamesService, TheRecordIsWrittenAsAStreamOfSeventeenDigitsWritesItAndHoldsOnlyWhatWasReported) {
    // Percents that take every form a stream gives them: whole, long, tiny (an exponent), cut short.
    for (double percent : {0.0, 100.0, 100.0 / 3.0, 1e-5, 99.99999999999999, 12.5, 2.0 / 3.0 * 1e-300}) {
        // A new folder for each percent, so no entry carries over from the previous round.
        TempFolder dir;
        LocalGamesService service(dir.path, kCatalog);
        SignedIn(service);
        service.ReportProgress("ach_b", percent, nullptr);
        // Steps go into the same entry as the percent, so the achievement still takes one line in
        // the file: id, percent, steps.
        service.IncrementAchievement("ach_b", 3, nullptr);
        service.ReportScore(-7, "board", nullptr);
        std::ostringstream expected;
        // Seventeen significant digits are enough for any double to be read back as exactly the
        // same value.
        expected.precision(17);
        // The closing count covers achievements and scores together: one of each gives 2, and
        // reporting the second achievement below makes it 3.
        expected << "corvella-games 1\nachievement ach_b " << percent << " 3\nscore board -7\nend 2\n";
        // The file is read while the service is still alive and before any PreUpdate, so each
        // request must have written it already.
        EXPECT_EQ(ReadText(dir.path / LocalGamesService::kFileName), expected.str()) << percent;
        // The registered achievement never reported stays out of the file, and comes in when it is.
        service.ReportProgress("ach_a", 100.0, nullptr);
        LocalGamesService again(dir.path, kCatalog);
        EXPECT_TRUE(again.Record().IsUnlocked("ach_a"));
        EXPECT_EQ(again.Record().EntryCount(), 3u);
    }
}

TEST(LocalGamesService, ANoticeBuiltAheadStaysHiddenUntilAnUnlockShowsIt) {
    TempFolder dir;
    Engine engine;
    Notice::Prepare(engine.CurrentScene(), 160);
    // The object is already in the scene although Current() gives null, so being built and being
    // shown are separate states.
    ASSERT_NE(engine.CurrentScene().Find(Notice::kObjectName), nullptr);
    EXPECT_EQ(Notice::Current(), nullptr) << "a notice built ahead is not shown";
    LocalGamesService service(dir.path, kCatalog);
    SignedIn(service);
    service.ReportProgress("ach_b", 100.0, nullptr);
    ASSERT_NE(Notice::Current(), nullptr);
    EXPECT_EQ(Notice::Current()->Text(), "Achievement unlocked\nB");
}
