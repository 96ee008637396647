// Bad input given to the real program: command lines, scripts and environments that once
// destroyed files, ran for ever or passed for good. Each runs the game as a process of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../app/ChildProcess.h"
#include "../app/JsonCheck.h"
#include "../app/RunHelpers.h"
#include "../platform/ScopedVariable.h"
#include "WholeGameRun.h"
#include "platform/KeyValueStore.h"
#include "platform/TraceEvents.h"
#include "platform/automation/DataFolder.h"

namespace {
namespace fs = std::filesystem;
using wholegame::TempFolder;

using wholegame::Contents;

using wholegame::OurLines;

/// A data folder with a best score and a games record, as a player has one.
fs::path PlayersFolder(const fs::path& root) {
    // The folder comes into being with the store's first write, so the games record has to be
    // added after it.
    const fs::path data = root / "data";
    KeyValueStore(data).SetInt("HighScore", 990);
    std::ofstream(data / "games.txt") << "corvella-games 1\nend 0\n";
    return data;
}

// Opening a trace file for writing would truncate it, so a wrong path could destroy the script or
// the save before play begins. Each spelling has to be refused while the files still hold their
// old content.
TEST(TracePath, TheScriptOrAFileOfTheDataFolderIsRefusedBeforeAnythingIsTouched) {
    TempFolder root("tracepath");
    const fs::path data = PlayersFolder(root.path);
    fs::create_directories(data / "shots");
    const fs::path script = root.path / "script.txt";
    std::ofstream(script) << "quit\n";
    // A name outside the data folder that leads to the store file inside it.
    fs::create_symlink(data / KeyValueStore::kFileName, root.path / "innocent.jsonl");
    const std::string storeBefore = Contents(data / KeyValueStore::kFileName);

    struct Case {
        std::string trace;
        const char* says;
    };
    // Some paths are roundabout spellings of one place: data/../data/trace.jsonl, for example, is
    // data/trace.jsonl once resolved. Two of the files do not exist yet, so a check that waits for
    // an existing file would let them through.
    const std::vector<Case> cases = {
        {script.string(), "is the script itself"},
        {(root.path / "." / "script.txt").string(), "is the script itself"},
        {(data / KeyValueStore::kFileName).string(), "is in the data folder"},
        {(data / "games.txt").string(), "is in the data folder"},
        {(data / "shots" / "new.jsonl").string(), "is in the data folder"},
        {(data / ".." / "data" / "trace.jsonl").string(), "is in the data folder"},
        {(root.path / "innocent.jsonl").string(), "is in the data folder"},
    };
    for (const Case& c : cases) {
        ChildProcess game(
            {"--headless", "--script", script.string(), "--trace", c.trace, "--data-dir", data.string()});
        EXPECT_EQ(game.Wait(), 2) << c.trace;
        const std::vector<std::string> said = OurLines(game.Errors());
        ASSERT_EQ(said.size(), 1u) << game.Errors();
        EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("give --trace"), std::string::npos) << said[0];
    }
    EXPECT_EQ(Contents(data / KeyValueStore::kFileName), storeBefore);
    EXPECT_EQ(Contents(data / "games.txt"), "corvella-games 1\nend 0\n");
    EXPECT_EQ(Contents(script), "quit\n");
    EXPECT_FALSE(fs::exists(data / "shots" / "new.jsonl"));
    EXPECT_FALSE(fs::exists(data / "trace.jsonl"));
}

TEST(ScriptSource, AFolderIsRefusedWithStatusTwoAndAByteOrderMarkIsSkipped) {
    TempFolder root("scriptsource");
    ChildProcess folder(
        {"--headless", "--script", root.path.string(), "--data-dir", (root.path / "data").string()});
    EXPECT_EQ(folder.Wait(), 2);
    const std::vector<std::string> said = OurLines(folder.Errors());
    ASSERT_EQ(said.size(), 1u) << folder.Errors();
    EXPECT_NE(said[0].find("is a folder"), std::string::npos) << said[0];

    const fs::path script = root.path / "bom.txt";
    // Left in place, the three mark bytes would stick to the first word and no command would be
    // called that. Status 0 together with the store event shows that the first line ran whole.
    std::ofstream(script) << "\xEF\xBB\xBF"
                          << "store Tut 1\nquit\n";
    ChildProcess bom({"--headless", "--script", script.string(), "--trace", "-", "--data-dir",
                      (root.path / "data").string()});
    EXPECT_EQ(bom.Wait(), 0) << bom.Errors();
    EXPECT_NE(bom.Output().find("\"ev\":\"store\",\"key\":\"Tut\",\"value\":1"), std::string::npos)
        << bom.Output();
}

// Broken bytes land in a store key, in a wait condition and in an unknown command, since the trace
// may echo each of them. The status is not checked: whatever becomes of the script, the lines must
// parse as JSON and the last one must be the end event.
TEST(TraceText, EveryLineIsUtf8JsonWhateverBytesTheScriptHolds) {
    const std::string broken = "\xFF\xFE \xC3\x28 \xED\xA0\x80 \xF4\x90\x80\x80 \xC0\xAF \xE2\x82";
    for (const std::string& script :
         {std::string("store k\xFF\xC3 5\nquit\n"), "until \xFF\xFE name=" + broken + " within 0.05\n",
          "\xE2\x82 " + broken + "\n"}) {
        const testrun::Result r = testrun::RunGame(script);
        ASSERT_FALSE(r.trace.empty());
        for (const std::string& line : r.trace) EXPECT_TRUE(jsoncheck::IsJson(line)) << line;
        EXPECT_NE(r.trace.back().find("\"ev\":\"end\""), std::string::npos);
    }
}

TEST(DataHome, AnEmptyOrRelativeXdgDataHomeMeansTheHomesLocalShare) {
    struct Case {
        std::optional<std::string> xdg;
        fs::path under;  // relative to the home folder, or absolute
    };
    TempFolder home("datahome");
    const std::vector<Case> cases = {
        {std::string(), ".local/share/corvella"},
        {std::string("relative/data"), ".local/share/corvella"},
        {std::nullopt, ".local/share/corvella"},
        {(home.path / "xdg").string(), home.path / "xdg" / "corvella"},
    };
    for (const Case& c : cases) {
        // Three cases expect the same folder, so it is removed before each round; otherwise the
        // directory check could be met by what an earlier round made.
        fs::remove_all(home.path / ".local");
        const ScopedVariable homeVariable("HOME", home.path.string());
        const ScopedVariable xdgVariable("XDG_DATA_HOME", c.xdg ? c.xdg->c_str() : nullptr);
        std::string error;
        const fs::path expected = c.under.is_absolute() ? c.under : home.path / c.under;
        EXPECT_EQ(DataFolder::Default(&error), expected) << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)");
        EXPECT_TRUE(fs::is_directory(expected)) << error;
    }
    // Joining an empty XDG_DATA_HOME with /corvella would name a folder at the root.
    EXPECT_FALSE(fs::exists("/corvella")) << "nothing is made at the root";

    // A relative HOME names no folder of the user's: nothing is made under the current one.
    const std::string relative = "relative-home-" + std::to_string(::getpid());
    // The process id in the name keeps test processes that share a working folder from seeing each
    // other's leftovers.
    const ScopedVariable homeVariable("HOME", relative.c_str());
    const ScopedVariable xdgVariable("XDG_DATA_HOME", nullptr);
    std::string error;
    EXPECT_TRUE(DataFolder::Default(&error).empty());
    EXPECT_NE(error.find("HOME is not an absolute path"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(relative));
}

TEST(DataHome, AHeadlessRunWithoutDataDirLeavesThePlayersFolderAloneAndRemovesItsOwn) {
    TempFolder home("headlesshome");
    const fs::path players = home.path / ".local" / "share" / "corvella";
    // TMPDIR points into the test's own folder, so the throwaway data folder can be found there
    // and anything left behind is seen.
    const fs::path tmp = home.path / "tmp";
    fs::create_directories(tmp);
    ChildProcess game(
        {"--headless", "--script", "-", "--trace", "-", "--seed", "3"},
        {.env = {{"HOME", home.path.string()}, {"XDG_DATA_HOME", std::nullopt}, {"TMPDIR", tmp.string()}}});
    // What once reached the player's folder: a best, the tutorial seen, a shared picture.
    game.Send("store HighScore 510\nstore Tut 1\nframes 2\nquit\n");
    ASSERT_EQ(game.Wait(), 0) << game.Errors();
    EXPECT_FALSE(fs::exists(players)) << "the player's folder was made or written";
    const std::vector<std::string> lines = wholegame::Lines(game.Output());
    ASSERT_FALSE(lines.empty());
    const std::string start = lines.front();
    EXPECT_EQ(testrun::Field(start, "ev"), "\"start\"");
    EXPECT_EQ(testrun::Field(start, "ephemeral"), "true");
    const std::string dataDir = testrun::Field(start, "dataDir");
    // Field returns the raw JSON text with its quotes, so a path takes at least two characters and
    // the quotes are then cut off: for "/a/b", six characters long, substr(1, 4) gives /a/b. On an
    // empty text substr would throw.
    ASSERT_GE(dataDir.size(), 2u);
    const fs::path used = dataDir.substr(1, dataDir.size() - 2);
    EXPECT_EQ(used.parent_path(), tmp) << start;
    EXPECT_FALSE(fs::exists(used)) << "the run's own folder outlived it";
    EXPECT_TRUE(fs::is_empty(tmp));

    // With --data-dir the folder given is the run's, and it stays.
    const fs::path given = home.path / "given";
    ChildProcess kept({"--headless", "--script", "-", "--trace", "-", "--data-dir", given.string()},
                      {.env = {{"HOME", home.path.string()}}});
    kept.Send("store HighScore 70\nquit\n");
    ASSERT_EQ(kept.Wait(), 0) << kept.Errors();
    const std::string keptStart = wholegame::Lines(kept.Output()).at(0);
    EXPECT_EQ(testrun::Field(keptStart, "ephemeral"), "false");
    // Read by a new store after the process has ended, so the value comes from disk.
    EXPECT_EQ(KeyValueStore(given).GetInt("HighScore", 0), 70);
    EXPECT_FALSE(fs::exists(players));
}

TEST(HeadlessSignals, SigtermAndSigintEndTheRunWithItsEndEvent) {
    TempFolder root("signals");
    // It asks for 600 seconds of waiting and has no quit, so it is the signal that ends the run.
    const fs::path busy = root.path / "busy.txt";
    std::ofstream(busy) << "wait 600\n";
    for (int signal : {SIGTERM, SIGINT}) {
        // Running frames, and blocked on a script read from standard input.
        for (const std::string& script : {busy.string(), std::string("-")}) {
            ChildProcess game({"--headless", "--script", script, "--trace", "-", "--data-dir",
                               (root.path / "data").string()});
            // The start event has to be seen first: a signal arriving before the game has set its
            // handlers would kill it by default action, with no end event.
            ASSERT_TRUE(game.ReadUntil("\"ev\":\"start\"")) << game.Errors();
            if (script == "-") game.Send("frames 2\n");
            game.Signal(signal);
            EXPECT_EQ(game.Wait(), 0) << game.Errors();
            EXPECT_NE(game.Output().find("\"ev\":\"end\",\"frames\":"), std::string::npos) << game.Output();
            EXPECT_NE(game.Output().find("\"reason\":\"signal\"}"), std::string::npos) << game.Output();
            EXPECT_TRUE(OurLines(game.Errors()).empty()) << game.Errors();
        }
    }
}

/// The `"key":value` pairs of a flat JSON object of whole numbers.
std::map<std::string, int> IntObject(const std::string& json) {
    // Worked through {"HighScore":500,"Tut":1}: the first key's quotes are at 1 and 11, the number
    // begins at close + 2 = 13, stoi stops at the comma, and the search resumes from that comma at
    // 16. {} holds no quote and gives an empty map. A value that is no number makes stoi throw.
    std::map<std::string, int> out;
    std::size_t at = 0;
    while ((at = json.find('"', at)) != std::string::npos) {
        const std::size_t close = json.find('"', at + 1);
        const std::string key = json.substr(at + 1, close - at - 1);
        out[key] = std::stoi(json.substr(close + 2));
        at = json.find_first_of(",}", close);
    }
    return out;
}

TEST(StartEvent, CarriesTheStoredValuesThatReplayTheRunInAnotherFolder) {
    const std::string script =
        "until screen name=MenuScreen\nclick OnPlayButtonClicked\nautoplay on\nwait 6\ndump\nquit\n";
    // Seed 9 and the script stay the same in the three runs of this test; what differs is the
    // stored values, put in place before the game opens the folder.
    const testrun::Result first = testrun::RunGame(script, 9, [](RunOptions& o) {
        KeyValueStore store(o.dataDir);
        store.SetInt("HighScore", 500);
        store.SetInt("Tut", 1);
        store.SetInt("SelectedIndex", 2);
        store.SetInt("IsMusicEnabled", 1);
    });
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string start = testrun::Events(first, TraceEvents::kStart).at(0);
    // The keys come out in alphabetical order, not in the order they were set.
    EXPECT_EQ(testrun::Field(start, "stored"),
              "{\"HighScore\":500,\"IsMusicEnabled\":1,\"SelectedIndex\":2,\"Tut\":1}");
    EXPECT_EQ(testrun::Field(start, "gamesRecord"), "false");

    // The values of `start`, stored in a fresh folder, give the same trace line for line.
    static std::map<std::string, int> stored;
    // The map is static so that the captureless callback below can read it, and is assigned
    // separately so that a repeated test in one process gets its values anew.
    stored = IntObject(testrun::Field(start, "stored"));
    const testrun::Result replay = testrun::RunGame(script, 9, [](RunOptions& o) {
        KeyValueStore store(o.dataDir);
        for (const auto& [key, value] : stored) store.SetInt(key, value);
    });
    // Checked with ASSERT first, because the loop indexes both traces by the length of the first.
    ASSERT_EQ(replay.trace.size(), first.trace.size());
    for (std::size_t i = 0; i < first.trace.size(); ++i) {
        ASSERT_EQ(testrun::WithoutRealTime(replay.trace[i]), testrun::WithoutRealTime(first.trace[i]))
            << "line " << i;
    }
    // An empty folder is another run: the tutorial shows and the default paddle plays.
    const testrun::Result fresh = testrun::RunGame(script, 9);
    // The counter-check: if stored values did not influence the run, the comparison above would
    // prove nothing. Here the same script and seed end in a different last line.
    EXPECT_EQ(testrun::Field(testrun::Events(fresh, TraceEvents::kStart).at(0), "stored"), "{}");
    EXPECT_NE(testrun::WithoutRealTime(fresh.trace.back()), testrun::WithoutRealTime(first.trace.back()));
}
}  // namespace
