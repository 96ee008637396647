#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/replay/ReplayFormat.h"
#include "platform/replay/ReplayLog.h"

class KeyValueStore;

/// Plays a replay back into the engine: before each frame it applies the settings and store
/// edits recorded before it and hands over the frame's step; in the frame it puts the recorded
/// input in place of the devices'; at the frame's end it checks what was recorded after the
/// frame (checkpoints, video results, game starts) against the run. The first difference stops
/// the check, with the frame it was found in.
class ReplayPlayer final : public ReplayLog {
public:
    /// `file` has passed `Replay::DecodeStream` (`stream`).
    ReplayPlayer(Replay::File file, Replay::Stream stream);

    void OnAdded(Engine& engine) override;
    /// Applies the settings and store edits recorded before the next frame; false when no
    /// frame is left. The run calls it once before its scene loads, as the recorded run took
    /// the lines of its script that come before any frame.
    bool ApplyBeforeFrame();
    /// Applies what comes before the next frame and takes the frame; false when no frame is
    /// left. `delta`: the frame's real seconds.
    bool BeforeFrame(double& delta);
    void ReadInput() override;
    void EndFrame() override;

    void NoteSetting(Replay::Setting, std::int32_t, float) override {}
    void NoteStoreEdit(std::string_view, std::int32_t) override {}
    void NoteAdsResult(int result) override;
    void GameStarted(int paddle) override;
    void GameEnded(const Replay::End& end, bool best) override;

    const Replay::Header& Header() const { return file.header; }
    const Replay::Stream& Summary() const { return stream; }
    std::uint64_t FramesPlayed() const { return framesPlayed; }
    std::uint64_t CheckpointsMatched() const { return matched; }
    /// The frame of the first difference, if one was found.
    std::optional<std::uint64_t> DivergedAt() const { return divergedAt; }
    /// What differed, in a few words.
    const std::string& Difference() const { return difference; }
    /// The game's end as the run reported it, if it did.
    const std::optional<Replay::End>& RunEnd() const { return runEnd; }
    /// Whether the run ended the game as recorded: the same frame, reason and level.
    bool EndMatches() const;

private:
    void Diverge(std::string what);

    Engine* engine = nullptr;
    Replay::File file;
    Replay::Stream stream;
    Replay::Decoder decoder;
    Replay::Record next;
    bool haveNext = false;
    bool finished = false;
    InputFrame frameInput;
    std::uint64_t framesPlayed = 0;
    std::uint64_t matched = 0;
    std::optional<std::uint64_t> divergedAt;
    std::string difference;
    std::vector<int> adsResults;  // this frame's, as the run gave them
    int gameStarts = 0;           // this frame's
    std::optional<Replay::End> runEnd;
    std::optional<Replay::End> recordedEnd;
};
