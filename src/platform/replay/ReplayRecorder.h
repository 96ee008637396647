#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/input/InputFrame.h"
#include "platform/replay/ReplayFolder.h"
#include "platform/replay/ReplayFormat.h"
#include "platform/replay/ReplayLog.h"

struct z_stream_s;

/// Records the run as it is played, for a replay of each game. Every frame's step and input,
/// as the frame takes them, go into the run's records from its first frame on; a game's file
/// holds the run's records up to its start (so it plays back from a fresh start) and then its
/// own, compressed and written as they come, flushed once a second of frames, and renamed to
/// its finished name at its end. A run whose data folder cannot keep replays records nothing.
class ReplayRecorder final : public ReplayLog {
public:
    /// A checkpoint every this many frames (2 s at 60 frames a second), and one at each
    /// game's start and end.
    static constexpr std::uint32_t kCheckpointEvery = 120;
    /// Frames between flushes of the game's file to the file system.
    static constexpr unsigned kFlushEvery = 60;

    /// `header` holds what the run knows at its start (build, seed, stored values, picture,
    /// ads); the game's fields are filled in at each game start. With `folder` not open, the
    /// records are kept in memory only.
    ReplayRecorder(Replay::Header header, std::unique_ptr<ReplayFolder> folder);
    ~ReplayRecorder() override;

    void OnAdded(Engine& engine) override;
    /// Takes the frame's step and input, as read.
    void ReadInput() override;
    /// A checkpoint when due; a game that started or ended this frame opens or closes its file.
    void EndFrame() override;

    void NoteSetting(Replay::Setting setting, std::int32_t value, float seconds) override;
    void NoteStoreEdit(std::string_view key, std::int32_t value) override;
    void NoteAdsResult(int result) override;
    void GameStarted(int paddle) override;
    void GameEnded(const Replay::End& end, bool best) override;

    /// Closes a game still open (the run ends mid-game) as left, with the given state.
    void EndRun(const Replay::End& end);

    /// The records of the run so far (uncompressed), for tests and benchmarks.
    const std::string& RunRecords() const { return run; }
    bool GameOpen() const { return gameOpen; }
    /// Bytes written to the game's file so far.
    std::uint64_t GameBytes() const { return gameBytes; }

private:
    void Add(std::string_view bytes);
    void Checkpoint();
    void OpenGame();
    void CloseGame();
    /// Compresses what waits and writes it; `finish` ends the stream.
    void Deflate(int flush);
    /// Appends to the game's file, telling the first failure.
    void Write(std::string_view bytes);
    /// Says what went wrong with the replays, once a run.
    void TellFailure(const std::string& error);

    Engine* engine = nullptr;
    Replay::Header header;
    std::unique_ptr<ReplayFolder> folder;
    Replay::Encoder encoder;
    InputFrame input;
    std::string run;
    std::string scratch;
    /// Bytes of the game's records not yet compressed.
    std::string waiting;
    std::string packed;
    std::unique_ptr<z_stream_s> zip;
    std::uint64_t frames = 0;
    std::uint64_t gameBytes = 0;
    unsigned framesSinceFlush = 0;
    bool gameOpen = false;
    bool startPending = false;
    bool endPending = false;
    bool endBest = false;
    Replay::End pendingEnd;
    bool toldFailure = false;
};
