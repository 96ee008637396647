// Limits a run meets from outside: a store filled from outside up to its cap, a file size
// limit (`ulimit -f`), a trace reader that goes away, a script of lines that take no frames.
// Each runs the real program as a process of its own, under a shell where the fault needs one.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../app/ChildProcess.h"
#include "WholeGameRun.h"
#include "platform/KeyValueStore.h"

namespace {
namespace fs = std::filesystem;
using wholegame::Contents;
using wholegame::Lines;
using wholegame::OurLines;
using wholegame::TempFolder;

/// Runs `command` under /bin/sh with $0 the game's program and $1… `args`.
std::unique_ptr<ChildProcess> Shell(const std::string& command, std::vector<std::string> args) {
    args.insert(args.begin(), CORVELLA_BINARY);
    args.insert(args.begin(), command);
    args.insert(args.begin(), "-c");
    return std::make_unique<ChildProcess>("/bin/sh", args, ChildProcess::Options{});
}

TEST(StoreCap, ValuesFromOutsideLeaveRoomForTheGamesOwnAndAWriteRefusedIsSaid) {
    TempFolder root("storecap");
    const fs::path data = root.path / "data";
    // A store filled from outside nearly as far as a script may go; the script then goes on
    // until it is refused.
    std::map<std::string, std::int32_t, std::less<>> values{{"Tut", 1}};
    const std::uintmax_t outside = KeyValueStore::kMaxFileBytes - KeyValueStore::kGameReserveBytes - 2000;
    // Counted line by line (the end line's count gains a digit now and then), then checked.
    std::uintmax_t bytes = KeyValueStore::SerializedSize(values);
    for (int i = 0;; ++i) {
        const std::string key = "filler" + std::to_string(i);
        const std::uintmax_t more = bytes + key.size() + 9 + std::to_string(values.size() + 1).size() -
                                    std::to_string(values.size()).size();
        if (more > outside) break;
        values.emplace(key, 1234567);
        bytes = more;
    }
    ASSERT_EQ(KeyValueStore::SerializedSize(values), bytes);
    fs::create_directories(data);
    ASSERT_TRUE(SafeFile::WriteAtomically(data / KeyValueStore::kFileName, KeyValueStore::Serialize(values)));
    ChildProcess filling({"--headless", "--script", "-", "--data-dir", data.string()});
    std::string more = "store Tut 2\n";
    for (int i = 0; i < 400; ++i) more += "store extra" + std::to_string(i) + " 1234567\n";
    filling.Send(more + "quit\n");
    EXPECT_EQ(filling.Wait(), 2);
    const std::vector<std::string> said = OurLines(filling.Errors());
    ASSERT_EQ(said.size(), 1u) << filling.Errors();
    EXPECT_NE(said[0].find("store: the store is full"), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find("script line 2:"), std::string::npos) << said[0];
    EXPECT_LE(fs::file_size(data / KeyValueStore::kFileName),
              KeyValueStore::kMaxFileBytes - KeyValueStore::kGameReserveBytes);
    EXPECT_EQ(KeyValueStore(data, FolderAccess::ReadOnly).GetInt("Tut", 0), 2);

    // The game then plays into level 2 and saves its best, a key new to the store.
    ChildProcess playing({"--headless", "--seed", "3", "--script", "-", "--data-dir", data.string()});
    playing.Send(
        "until screen name=MenuScreen\nclick OnPlayButtonClicked\nautoplay on\n"
        "until level level=2 within 60\nquit\n");
    EXPECT_EQ(playing.Wait(), 0) << playing.Errors();
    EXPECT_TRUE(OurLines(playing.Errors()).empty()) << playing.Errors();
    const auto played = KeyValueStore::Parse(Contents(data / KeyValueStore::kFileName));
    ASSERT_TRUE(played.has_value());
    EXPECT_GE(played->at("HighScore"), 10);
}

TEST(FileSizeLimit, ATraceOrScreenshotPastUlimitFailsInOneLineAndLeavesNoPartBehind) {
    TempFolder root("ulimit");
    const fs::path data = root.path / "data";
    const fs::path trace = root.path / "trace.jsonl";
    const fs::path shot = root.path / "shot.png";
    // 16 blocks of 512 bytes: the trace of a few hundred dumps passes it.
    const fs::path dumps = root.path / "dumps.txt";
    {
        std::ofstream out(dumps);
        for (int i = 0; i < 2000; ++i) out << "dump\n";
    }
    auto traced =
        Shell("ulimit -f 16; exec \"$0\" --headless --script \"$3\" --trace \"$1\" --data-dir \"$2\"",
              {trace.string(), data.string(), dumps.string()});
    EXPECT_EQ(traced->Wait(), 1) << traced->Errors();
    std::vector<std::string> said = OurLines(traced->Errors());
    ASSERT_EQ(said.size(), 1u) << traced->Errors();
    EXPECT_NE(said[0].find("the trace could not be written (File too large); the run ends here"),
              std::string::npos)
        << said[0];
    const std::string text = Contents(trace);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the trace ends with a whole line";

    const fs::path script = root.path / "shot.txt";
    std::ofstream(script) << "store Tut 1\nscreenshot " << shot.string() << "\nquit\n";
    auto pictured = Shell("ulimit -f 16; exec \"$0\" --headless --script \"$1\" --data-dir \"$2\"",
                          {script.string(), data.string()});
    EXPECT_EQ(pictured->Wait(), 1) << pictured->Errors();
    said = OurLines(pictured->Errors());
    ASSERT_EQ(said.size(), 1u) << pictured->Errors();
    EXPECT_NE(said[0].find("File too large"), std::string::npos) << said[0];
    for (const auto& entry : fs::directory_iterator(root.path))
        EXPECT_EQ(entry.path().filename().string().find("shot.png"), std::string::npos) << entry.path();
}

TEST(TraceReader, ATraceReaderThatGoesAwayEndsTheRunWithOneLine) {
    TempFolder root("sigpipe");
    const fs::path status = root.path / "status";
    auto piped =
        Shell("{ \"$0\" --headless --seconds 30 --trace - --data-dir \"$1\"; echo $? > \"$2\"; } | head -1",
              {(root.path / "data").string(), status.string()});
    EXPECT_EQ(piped->Wait(), 0);
    EXPECT_NE(piped->Output().find("\"ev\":\"start\""), std::string::npos) << piped->Output();
    EXPECT_EQ(Contents(status), "1\n");
    const std::vector<std::string> said = OurLines(piped->Errors());
    ASSERT_EQ(said.size(), 1u) << piped->Errors();
    EXPECT_NE(said[0].find("the trace could not be written (Broken pipe); the run ends here"),
              std::string::npos)
        << said[0];
}

TEST(ScriptBudget, LinesThatTakeNoFramesStillLetFramesRunAndASigtermEndTheRun) {
    TempFolder root("budget");
    const fs::path script = root.path / "dumps.txt";
    {
        std::ofstream out(script);
        for (int i = 0; i < 200000; ++i) out << "dump\n";
    }
    ChildProcess game({"--headless", "--script", script.string(), "--trace", "-", "--data-dir",
                       (root.path / "data").string()});
    ASSERT_TRUE(game.ReadUntil("{\"f\":3,")) << game.Errors();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(), 0) << game.Errors();
    const std::vector<std::string> lines = Lines(game.Output());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("\"ev\":\"end\""), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("\"reason\":\"signal\""), std::string::npos) << lines.back();
    // The script was cut short by the signal, not run to its end.
    int dumps = 0;
    for (const std::string& line : lines) dumps += line.find("\"ev\":\"dump\"") != std::string::npos ? 1 : 0;
    EXPECT_LT(dumps, 200000);
    EXPECT_GE(dumps, 3000);
}
}  // namespace
