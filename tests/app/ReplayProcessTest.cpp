// Replays as players and the leaderboard meet them: every game a run plays is recorded into
// its data folder, and `--verify` plays it back headless to the same end, in fresh processes.
// Tampered replays do not verify; a replay cut by SIGKILL verifies as far as it goes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "RunHelpers.h"
#include "platform/replay/ReplayFormat.h"

namespace fs = std::filesystem;

namespace {
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

/// Runs the game's program with `args` (shell words); standard output and error apart.
Outcome Program(const std::string& args) {
    static int runs = 0;
    const fs::path errFile = testrun::FreshFolder("replay-err-" + std::to_string(++runs)) / "stderr";
    const std::string command = std::string(CORVELLA_BINARY) + " " + args + " 2>" + errFile.string();
    Outcome o;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return o;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) o.out.append(buf, n);
    const int raw = pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::stringstream err;
    err << std::ifstream(errFile).rdbuf();
    o.err = err.str();
    return o;
}

std::string Read(const fs::path& p) {
    std::stringstream s;
    s << std::ifstream(p, std::ios::binary).rdbuf();
    return s.str();
}

/// The finished games of a data folder, oldest first.
std::vector<fs::path> Games(const fs::path& data) {
    std::vector<fs::path> games;
    if (!fs::exists(data / "replays")) return games;
    for (const auto& e : fs::directory_iterator(data / "replays")) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("game-") && name.ends_with(".cvr")) games.push_back(e.path());
    }
    std::sort(games.begin(), games.end());
    return games;
}

/// The value of `key=` in a line of key=value fields.
std::string Value(const std::string& line, const std::string& key) {
    const std::regex pattern("(^| )" + key + "=([^ \n]*)");
    std::smatch m;
    return std::regex_search(line, m, pattern) ? m[2].str() : std::string();
}

/// The verification's line, and when it failed a second one that says what differed.
const std::regex kVerifiedLine(
    "verified=(yes|no) level=[0-9]+ score=[0-9]+ game_s=[0-9.]+ frames=[0-9]+ checkpoints=[0-9]+/[0-9]+"
    "( diverged_frame=[0-9]+)?\n(first difference at frame [0-9]+: [a-z' ]+\n|the game did not end as "
    "recorded[^\n]*\n)?");

/// `--verify` of `file`, its line checked for form; every checkpoint matched.
Outcome VerifyAll(const fs::path& file) {
    Outcome o = Program("--headless --replay " + file.string() + " --verify");
    EXPECT_TRUE(std::regex_match(o.out, kVerifiedLine)) << o.out << o.err;
    EXPECT_EQ(o.status, 0) << file << ": " << o.out << o.err;
    const std::string checks = Value(o.out, "checkpoints");
    const auto slash = checks.find('/');
    EXPECT_NE(slash, std::string::npos) << o.out;
    if (slash != std::string::npos) {
        EXPECT_EQ(checks.substr(0, slash), checks.substr(slash + 1)) << o.out;
        EXPECT_NE(checks.substr(0, slash), "0") << o.out;
    }
    return o;
}

// --- fifty seeded games ---------------------------------------------------------------------

class ReplaySeeds : public ::testing::TestWithParam<int> {};

TEST_P(ReplaySeeds, SeededHeadlessGamesVerifyWithEveryCheckpoint) {
    // Ten seeds a group. Short games of the weaker players play to their game over (the
    // one-game run, whose summary the verification must repeat); the stronger ones are cut at
    // 40 s of play, restarting after a game over, so the replays of a game that was not its
    // run's first are verified too.
    const double skills[] = {0.0, 0.2, 0.4, 0.7, 1.0};
    for (int i = 0; i < 10; ++i) {
        const int seed = GetParam() * 10 + i + 1;
        const double skill = skills[i % 5];
        const fs::path data = testrun::FreshFolder("replay-seed-" + std::to_string(seed)) / "data";
        const std::string common = "--headless --seed " + std::to_string(seed) + " --skill " +
                                   std::to_string(skill) + " --data-dir " + data.string();
        const bool oneGame = skill < 0.5;
        const Outcome run = Program(common + (oneGame ? "" : " --autoplay --seconds 40"));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<fs::path> games = Games(data);
        ASSERT_FALSE(games.empty()) << "seed " << seed;
        for (const fs::path& game : games) {
            const Outcome v = VerifyAll(game);
            EXPECT_EQ(Value(v.out, "verified"), "yes") << "seed " << seed << " " << game;
            if (oneGame) {
                EXPECT_EQ(Value(v.out, "level"), Value(run.out, "level")) << run.out << v.out;
                EXPECT_EQ(Value(v.out, "score"), Value(run.out, "score")) << run.out << v.out;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FiftyGames, ReplaySeeds, ::testing::Range(0, 5));

// --- across data folders, runs, a second chance -------------------------------------------

TEST(ReplayVerify, TheSameGameRecordsTheSameInAnyDataFolderAndAFolderWithHistoryVerifiesToo) {
    const fs::path a = testrun::FreshFolder("replay-folder-a") / "data";
    const fs::path b = testrun::FreshFolder("replay-folder-b") / "data with space";
    ASSERT_EQ(Program("--headless --seed 11 --skill 0.3 --data-dir " + a.string()).status, 0);
    ASSERT_EQ(Program("--headless --seed 11 --skill 0.3 --data-dir '" + b.string() + "'").status, 0);
    ASSERT_EQ(Games(a).size(), 1u);
    ASSERT_EQ(Games(b).size(), 1u);
    EXPECT_EQ(Read(Games(a)[0]), Read(Games(b)[0]));

    // A second run in the first folder starts from what the first stored (best score, the
    // tutorial seen) and records those values; its replay verifies in a process that has none.
    ASSERT_EQ(Program("--headless --seed 12 --skill 0.3 --data-dir " + a.string()).status, 0);
    ASSERT_EQ(Games(a).size(), 2u);
    std::string error;
    const auto first = Replay::ReadFile(Games(a)[0].string(), &error);
    const auto second = Replay::ReadFile(Games(a)[1].string(), &error);
    ASSERT_TRUE(first && second) << error;
    EXPECT_NE(first->header.stored, second->header.stored);
    EXPECT_EQ(second->header.sequence, 2u);
    VerifyAll(Games(a)[1]);
    // The best game's copy is one of them.
    ASSERT_TRUE(fs::exists(a / "replays" / "best.cvr"));
    const std::string best = Read(a / "replays" / "best.cvr");
    EXPECT_TRUE(best == Read(Games(a)[0]) || best == Read(Games(a)[1]));
}

TEST(ReplayVerify, AGameThatTookItsSecondChanceVerifies) {
    const fs::path folder = testrun::FreshFolder("replay-second-chance");
    const fs::path data = folder / "data";
    const fs::path trace = folder / "trace.jsonl";
    const Outcome run =
        Program("--headless --seed 4 --skill 0.3 --data-dir " + data.string() + " --trace " + trace.string());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_NE(Read(trace).find("\"secondChance\":true"), std::string::npos)
        << "the game took no second chance";
    ASSERT_EQ(Games(data).size(), 1u);
    const Outcome v = VerifyAll(Games(data)[0]);
    EXPECT_EQ(Value(v.out, "level"), Value(run.out, "level"));
}

// --- tampering --------------------------------------------------------------------------------

/// The replay with its records changed by `change` (called for each record with its index in
/// the stream), coded and compressed again as the recorder does.
std::string Tampered(const Replay::File& file,
                     const std::function<void(Replay::Record&, std::size_t)>& change) {
    Replay::Decoder d(file.body);
    Replay::Encoder encoder;
    std::string body;
    Replay::Record r;
    for (std::size_t i = 0; d.Next(r) == Replay::Decoder::Outcome::Record; ++i) {
        change(r, i);
        switch (r.kind) {
            case Replay::Record::Kind::Frame:
                encoder.Frame(r.delta, r.input, body);
                break;
            case Replay::Record::Kind::Checkpoint:
                Replay::Encoder::Checkpoint(r.hash, body);
                break;
            case Replay::Record::Kind::Setting:
                Replay::Encoder::SettingChange(r.setting, r.value, r.seconds, body);
                break;
            case Replay::Record::Kind::StoreEdit:
                Replay::Encoder::StoreEdit(r.key, r.value, body);
                break;
            case Replay::Record::Kind::AdsResult:
                Replay::Encoder::AdsResult(r.value, body);
                break;
            case Replay::Record::Kind::GameStart:
                Replay::Encoder::GameStart(body);
                break;
            case Replay::Record::Kind::End:
                Replay::Encoder::EndOfGame(r.end, body);
                break;
        }
    }
    std::string out;
    Replay::WriteHeader(file.header, out);
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(body.size())));
    uLongf size = static_cast<uLongf>(packed.size());
    compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(body.data()),
              static_cast<uLong>(body.size()), 9);
    out.append(reinterpret_cast<const char*>(packed.data()), size);
    return out;
}

TEST(ReplayVerify, AChangedInputAnEditedLevelOrAStretchedStepDoesNotVerify) {
    const fs::path folder = testrun::FreshFolder("replay-tamper");
    const fs::path data = folder / "data";
    ASSERT_EQ(Program("--headless --seed 22 --skill 0.4 --no-ads --data-dir " + data.string()).status, 0);
    ASSERT_EQ(Games(data).size(), 1u);
    const fs::path original = Games(data)[0];
    VerifyAll(original);
    std::string error;
    const std::optional<Replay::File> file = Replay::ReadFile(original.string(), &error);
    ASSERT_TRUE(file) << error;

    // The first moving finger after the middle of the game on the other side of the screen
    // for one frame; the back key pressed in one frame; a frame's step stretched by half; the
    // claimed level one higher.
    const std::optional<Replay::Stream> stream = Replay::DecodeStream(file->body, &error);
    ASSERT_TRUE(stream) << error;
    const std::uint64_t third = stream->frames / 3;
    bool moved = false;
    bool pressed = false;
    bool stretched = false;
    std::size_t frames = 0;
    const struct {
        const char* what;
        std::function<void(Replay::Record&, std::size_t)> change;
    } tampers[] = {
        {"one input changed",
         [&](Replay::Record& r, std::size_t) {
             if (r.kind == Replay::Record::Kind::Frame && ++frames > third && !moved &&
                 !r.input.touches.empty() && r.input.touches[0].phase == TouchPhase::Moved &&
                 std::fabs(r.input.touches[0].position.x - file->header.width / 2.0f) >
                     file->header.width / 4.0f) {
                 r.input.touches[0].position.x =
                     static_cast<float>(file->header.width) - r.input.touches[0].position.x;
                 moved = true;
             }
         }},
        {"one key pressed",
         [&](Replay::Record& r, std::size_t) {
             if (r.kind == Replay::Record::Kind::Frame && ++frames > third && !pressed && r.input.keys == 0) {
                 r.input.keys = InputFrame::kHeldBit | InputFrame::kDownBit;  // Back, as it goes down
                 pressed = true;
             }
         }},
        {"the level edited",
         [](Replay::Record& r, std::size_t) {
             if (r.kind == Replay::Record::Kind::End) r.end.level += 1, r.end.score += 10;
         }},
        {"a step stretched",
         [&](Replay::Record& r, std::size_t) {
             if (r.kind == Replay::Record::Kind::Frame && ++frames > third && !stretched) {
                 r.delta *= 1.5;
                 stretched = true;
             }
         }},
    };
    int n = 0;
    for (const auto& t : tampers) {
        frames = 0;
        const fs::path bad = folder / ("tampered-" + std::to_string(++n) + ".cvr");
        std::ofstream(bad, std::ios::binary) << Tampered(*file, t.change);
        const Outcome v = Program("--headless --replay " + bad.string() + " --verify");
        EXPECT_EQ(v.status, 3) << t.what << ": " << v.out << v.err;
        EXPECT_TRUE(std::regex_match(v.out, kVerifiedLine)) << t.what << ": " << v.out;
        EXPECT_EQ(Value(v.out, "verified"), "no") << t.what;
        if (std::string(t.what) != "the level edited") {
            // Found at the first checkpoint after the change.
            EXPECT_NE(Value(v.out, "diverged_frame"), "") << t.what << ": " << v.out;
        }
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(stretched);

    // A byte of the compressed records changed: never verified, refused when it no longer
    // unpacks.
    std::string bytes = Read(original);
    bytes[bytes.size() / 2] ^= 0x5a;
    const fs::path flipped = folder / "flipped.cvr";
    std::ofstream(flipped, std::ios::binary) << bytes;
    const Outcome f = Program("--headless --replay " + flipped.string() + " --verify");
    EXPECT_TRUE(f.status == 2 || f.status == 3) << f.status << f.out << f.err;

    // Another build's replay is said to be so in one line and never run.
    Replay::File other = *file;
    other.header.build = "0.0.1+ffffffffffffffff";
    const fs::path foreign = folder / "foreign.cvr";
    std::ofstream(foreign, std::ios::binary) << Tampered(other, [](Replay::Record&, std::size_t) {});
    const Outcome o = Program("--headless --replay " + foreign.string() + " --verify");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("recorded by build 0.0.1+ffffffffffffffff"), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

// --- a kill mid-game --------------------------------------------------------------------------

TEST(ReplayVerify, AReplayCutBySigkillVerifiesUpToItsLastFrame) {
    const fs::path folder = testrun::FreshFolder("replay-kill");
    const fs::path data = folder / "data";
    const fs::path script = folder / "play.script";
    std::ofstream(script) << "store Tut 1\nwait 3600\n";
    ChildProcess game({"--headless", "--seed", "31", "--autoplay", "--data-dir", data.string(), "--script",
                       script.string(), "--trace", "-"});
    // Well into the game (a few of the recorder's flushes behind it), then killed.
    ASSERT_TRUE(game.ReadUntil("\"level\":4,")) << game.Errors();
    game.Signal(SIGKILL);
    EXPECT_EQ(game.Wait(), 128 + SIGKILL);
    ASSERT_TRUE(Games(data).empty());
    const fs::path part = data / "replays" / "game-000001.part";
    ASSERT_TRUE(fs::exists(part));
    const Outcome v = VerifyAll(part);
    EXPECT_EQ(Value(v.out, "verified"), "yes") << v.out;
    EXPECT_GE(std::stoi(Value(v.out, "level")), 2) << v.out;
}

// --- the two lines other programs read -------------------------------------------------------

TEST(ReplayInfo, BuildIdAndInfoPrintOneLineAndHostileFilesAreRefusedInOne) {
    const Outcome id = Program("--build-id");
    EXPECT_EQ(id.status, 0);
    EXPECT_TRUE(std::regex_match(id.out, std::regex("build=[0-9]+\\.[0-9]+\\.[0-9]+\\+[0-9a-f]{16}\n")))
        << id.out;

    const fs::path folder = testrun::FreshFolder("replay-info");
    const fs::path data = folder / "data";
    ASSERT_EQ(Program("--headless --seed 41 --skill 0 --data-dir " + data.string()).status, 0);
    ASSERT_EQ(Games(data).size(), 1u);
    const Outcome info = Program("--replay " + Games(data)[0].string() + " --info");
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out, "replay_format=1 " + id.out.substr(0, id.out.size() - 1) + " seed=41 paddle=0\n");

    const std::string good = Read(Games(data)[0]);
    const struct {
        const char* what;
        std::string bytes;
    } hostile[] = {
        {"empty", ""},
        {"text", "verified=yes\n"},
        {"cut in its header", good.substr(0, 12)},
        {"a header claiming a huge length", std::string(Replay::kMagic) + "\x01\xff\xff\xff\xff\x0f"},
    };
    int n = 0;
    for (const auto& h : hostile) {
        const fs::path bad = folder / ("hostile-" + std::to_string(++n));
        std::ofstream(bad, std::ios::binary) << h.bytes;
        for (const char* mode : {"--info", "--verify"}) {
            const Outcome o = Program(std::string("--headless --replay ") + bad.string() + " " + mode);
            EXPECT_EQ(o.status, 2) << h.what << " " << mode;
            EXPECT_EQ(o.out, "") << h.what << " " << mode;
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1)
                << h.what << " " << mode << ": " << o.err;
        }
    }
    const Outcome missing = Program("--replay " + (folder / "none.cvr").string() + " --info");
    EXPECT_EQ(missing.status, 2);
}
}  // namespace
