#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input/InputFrame.h"

/// The replay file: a plain header, then one zlib stream of records (frames, checkpoints,
/// service settings, store edits, what the game reported). docs/replay.md describes every
/// field and its coding; this is the one place that writes and reads them.
namespace Replay {
inline constexpr int kFormatVersion = 1;
inline constexpr std::string_view kMagic = "CVREPLAY";

/// Bounds a reader holds a file to; anything beyond is refused as hostile.
inline constexpr std::uint64_t kMaxFileBytes = 64ull << 20;
inline constexpr std::uint64_t kMaxHeaderBytes = 64 << 10;
inline constexpr std::uint64_t kMaxBodyBytes = 256ull << 20;
/// About 19 hours at 60 frames a second.
inline constexpr std::uint64_t kMaxFrames = 4'000'000;
inline constexpr std::size_t kMaxTouches = 16;
inline constexpr std::size_t kMaxWindowEvents = 64;
inline constexpr std::size_t kMaxStoredValues = 256;
inline constexpr std::size_t kMaxStringBytes = 64;
/// The longest frame step a window can give the engine (a machine woken from sleep); the
/// engine counts anything above 0.1 s as 0.1 s.
inline constexpr double kMaxFrameSeconds = 3600.0;
inline constexpr int kMaxPictureSide = 16384;
/// A window's frame steps are whole ticks of 0.1 ms (the game's window loop rounds them so),
/// which cost a byte or two as the difference from the step before; any other step (a
/// headless --dt) is kept whole.
inline constexpr double kTicksPerSecond = 1e4;

/// How the game was played, which decides the rewarded-video stand-in a replay needs.
enum class AdsStandIn : std::uint8_t { Headless = 0, Window = 1 };

struct Header {
    int format = kFormatVersion;
    /// The simulation's build identity: "VERSION+16 hex digits".
    std::string build;
    std::uint64_t seed = 0;
    /// Every stored value as the run loaded it.
    std::vector<std::pair<std::string, std::int32_t>> stored;
    /// The paddle selected when the game started.
    int paddle = 0;
    int width = 0;
    int height = 0;
    AdsStandIn ads = AdsStandIn::Headless;
    bool noAds = false;
    /// Frames of the run before the frame in which this game started (they come first).
    std::uint64_t leadInFrames = 0;
    /// The game's number in its data folder.
    std::uint64_t sequence = 0;
    /// A checkpoint follows every this many frames.
    std::uint32_t checkpointEvery = 120;
};

/// A service setting that a script or the command line made, applied before the next frame.
enum class Setting : std::uint8_t {
    AdsReady = 0,
    AdsResult = 1,
    AdsLength = 2,
    GamesSignedIn = 3,
    AdsNeverReady = 4
};

/// How a recorded game ended.
enum class EndReason : std::uint8_t { GameOver = 0, Left = 1 };

struct End {
    EndReason reason = EndReason::GameOver;
    int level = 0;
    int score = 0;
    double gameSeconds = 0.0;
    std::uint64_t frames = 0;
};

/// One record of the stream.
struct Record {
    enum class Kind : std::uint8_t {
        Frame,       ///< `delta` and `input`
        Checkpoint,  ///< `hash` of the state at the end of the last frame
        Setting,     ///< `setting` and `value` / `seconds`, before the next frame
        StoreEdit,   ///< `key` and `value`, before the next frame
        AdsResult,   ///< `value`: a video's result reached the game in the last frame
        GameStart,   ///< a game started in the last frame
        End,         ///< `end`
    };
    Kind kind = Kind::Frame;
    double delta = 0.0;
    InputFrame input;
    std::uint64_t hash = 0;
    Setting setting = Setting::AdsReady;
    std::int32_t value = 0;
    float seconds = 0.0f;
    std::string key;
    End end;
};

/// Turns records into the stream's bytes; frames are coded against the frame before.
class Encoder {
public:
    void Frame(double delta, const InputFrame& input, std::string& out);
    static void Checkpoint(std::uint64_t hash, std::string& out);
    static void SettingChange(Setting setting, std::int32_t value, float seconds, std::string& out);
    static void StoreEdit(std::string_view key, std::int32_t value, std::string& out);
    static void AdsResult(int result, std::string& out);
    static void GameStart(std::string& out);
    static void EndOfGame(const End& end, std::string& out);

private:
    double lastDelta = -1.0;
    InputFrame last;
};

/// Reads the stream's records one by one, checking each against the format's bounds.
class Decoder {
public:
    explicit Decoder(std::string_view body) : data(body) {}
    enum class Outcome { Record, EndOfData, Cut, Bad };
    /// The next record; Cut when the data ends inside one (a file killed mid-write), Bad with
    /// `Error()` for a record no writer makes.
    Outcome Next(Record& record);
    const std::string& Error() const { return error; }
    std::size_t Offset() const { return at; }

private:
    bool Byte(std::uint8_t& b);
    bool Varint(std::uint64_t& v);
    bool Signed(std::int64_t& v);
    bool Float(float& f, std::uint32_t base);
    bool String(std::string& s);
    Outcome Fail(std::string why);
    Outcome DecodeFrame(std::uint8_t flags, Record& record);

    std::string_view data;
    std::size_t at = 0;
    bool cut = false;
    std::string error;
    double lastDelta = -1.0;
    InputFrame last;
};

void WriteHeader(const Header& header, std::string& out);

/// A replay read whole: the header and the decompressed stream.
struct File {
    Header header;
    std::string body;
    /// The stream stopped before its end (a file still being written, or killed).
    bool cut = false;
};

/// Reads and checks a replay file. nullopt with a one-line `error` for a file that cannot be
/// read, is no replay, is of another format, or breaks the format's bounds.
std::optional<File> ReadFile(const std::string& path, std::string* error);
/// The same from bytes in memory (the fuzz target's way in).
std::optional<File> ParseFile(std::string_view bytes, std::string* error);
/// Reads only the header.
std::optional<Header> ParseHeader(std::string_view bytes, std::size_t* bodyAt, std::string* error);

/// Checks every record of the stream before anything runs; refuses a stream with a bad
/// record, records after its end, more than kMaxFrames frames, or none.
struct Stream {
    std::uint64_t frames = 0;
    std::uint64_t checkpoints = 0;
    /// The frame count at each game start.
    std::vector<std::uint64_t> gameStartFrames;
    std::optional<End> end;
    /// The records stop inside one (the rest of the file was never written).
    bool cut = false;
};
std::optional<Stream> DecodeStream(std::string_view body, std::string* error);
}  // namespace Replay
