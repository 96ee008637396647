// The data folder's replays: a ring of the last games, the best game's copy, and no link
// followed on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../app/RunHelpers.h"
#include "platform/replay/ReplayFolder.h"

namespace fs = std::filesystem;

namespace {
std::string Read(const fs::path& p) {
    std::stringstream s;
    s << std::ifstream(p, std::ios::binary).rdbuf();
    return s.str();
}

TEST(ReplayFolder, KeepsTheLastTwentyGamesOldestRemovedFirstAndTheBestGamesCopy) {
    const fs::path data = testrun::FreshFolder("replay-ring");
    ReplayFolder folder;
    std::string error;
    folder.Use(data);
    for (int game = 1; game <= ReplayFolder::kRing + 5; ++game) {
        std::uint64_t sequence = 0;
        ASSERT_TRUE(folder.BeginGame(sequence, &error)) << error;
        EXPECT_EQ(sequence, static_cast<std::uint64_t>(game));
        // Written as it goes: the unfinished file is there, under its own name.
        ASSERT_TRUE(folder.Append("game " + std::to_string(game)));
        EXPECT_TRUE(fs::exists(data / "replays" / ReplayFolder::GameName(sequence, ".part")));
        ASSERT_TRUE(folder.FinishGame(game == 3, &error)) << error;
    }
    int kept = 0;
    for (const auto& e : fs::directory_iterator(data / "replays")) kept += e.path().filename() != "best.cvr";
    EXPECT_EQ(kept, ReplayFolder::kRing);
    EXPECT_FALSE(fs::exists(data / "replays" / "game-000005.cvr"));
    EXPECT_TRUE(fs::exists(data / "replays" / "game-000006.cvr"));
    EXPECT_EQ(ReplayFolder::LastGame(data), data / "replays" / "game-000025.cvr");
    EXPECT_EQ(Read(ReplayFolder::BestGame(data)), "game 3");
}

TEST(ReplayFolder, FollowsNoLinkForItsFolderOrItsFiles) {
    const fs::path data = testrun::FreshFolder("replay-links");
    const fs::path elsewhere = testrun::FreshFolder("replay-links-target");
    fs::create_directory_symlink(elsewhere, data / "replays");
    ReplayFolder folder;
    std::string error;
    EXPECT_FALSE(folder.Open(data, &error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(elsewhere));

    // A link planted where the finished game goes is not written through.
    fs::remove(data / "replays");
    ReplayFolder real;
    ASSERT_TRUE(real.Open(data, &error)) << error;
    const fs::path victim = elsewhere / "victim";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, data / "replays" / "game-000001.cvr");
    fs::create_symlink(victim, data / "replays" / "best.cvr");
    std::uint64_t sequence = 0;
    ASSERT_TRUE(real.BeginGame(sequence, &error)) << error;
    EXPECT_EQ(sequence, 2u);  // the link counts as a game taken
    real.Append("replay");
    // The game is kept; the best game's copy is refused rather than written through the link.
    EXPECT_FALSE(real.FinishGame(true, &error));
    EXPECT_NE(error.find("best"), std::string::npos) << error;
    EXPECT_EQ(Read(data / "replays" / "game-000002.cvr"), "replay");
    EXPECT_EQ(Read(victim), "keep");
    EXPECT_TRUE(fs::is_symlink(data / "replays" / "game-000001.cvr"));
    EXPECT_TRUE(fs::is_symlink(data / "replays" / "best.cvr"));
}
}  // namespace
