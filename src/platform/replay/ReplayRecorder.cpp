/*
 * Turns the run into records and writes a file for each game it can open in the folder. `Add`
 * keeps the records in `run` and, while a game is open, also queues them in `waiting`, which
 * `Deflate` compresses and appends to the file. `GameStarted` and `GameEnded` mostly just mark
 * what happened; `EndFrame` acts on the marks once the frame's state can be hashed, closing the
 * old game before opening the new one. `EndRun` closes a game still open when the run stops.
 */
#include "platform/replay/ReplayRecorder.h"

#include <zlib.h>

#include <cstdio>

#include "platform/Engine.h"
#include "platform/input/InputSystem.h"

ReplayRecorder::ReplayRecorder(Replay::Header h, std::unique_ptr<ReplayFolder> f)
    : header(std::move(h)), folder(std::move(f)) {
    header.checkpointEvery = kCheckpointEvery;
    run.reserve(1 << 16);
}

// Only frees zlib's state. A game still open here gets no end record and loses what `waiting`
// holds, so `EndRun` has to come first.
ReplayRecorder::~ReplayRecorder() {
    if (zip) deflateEnd(zip.get());
}

void ReplayRecorder::OnAdded(Engine& e) {
    engine = &e;
}

void ReplayRecorder::Add(std::string_view bytes) {
    run.append(bytes);
    if (gameOpen) waiting.append(bytes);
}

void ReplayRecorder::ReadInput() {
    if (engine == nullptr) return;
    if (const InputSystem* in = InputSystem::Find(*engine)) {
        in->CaptureFrame(input);
    } else {
        input = InputFrame{};
    }
    scratch.clear();
    encoder.Frame(engine->GetClock().RealDelta(), input, scratch);
    Add(scratch);
    ++frames;
}

void ReplayRecorder::Checkpoint() {
    scratch.clear();
    Replay::Encoder::Checkpoint(Folded(), scratch);
    Add(scratch);
}

void ReplayRecorder::EndFrame() {
    if (engine == nullptr || frames == 0) return;
    FoldFrame(*engine);
    bool checked = false;
    if (endPending) {
        // The game's last frame is checked as it ended.
        endPending = false;
        // Must come before `CloseGame`: `Add` queues bytes for the file only while the game is
        // open.
        Checkpoint();
        checked = true;
        CloseGame();
    }
    if (startPending) {
        startPending = false;
        scratch.clear();
        Replay::Encoder::GameStart(scratch);
        Add(scratch);
        // The start frame gets a checkpoint whatever its number, but not a second one if the
        // ending game has just written it.
        if (!checked) Checkpoint();
        OpenGame();
        return;
    }
    if (!checked && frames % kCheckpointEvery == 0) Checkpoint();
    if (gameOpen && ++framesSinceFlush >= kFlushEvery) {
        framesSinceFlush = 0;
        // A sync flush makes the records so far readable, so a killed process loses only the
        // frames since the last one.
        Deflate(Z_SYNC_FLUSH);
    }
}

void ReplayRecorder::NoteSetting(Replay::Setting setting, std::int32_t value, float seconds) {
    scratch.clear();
    Replay::Encoder::SettingChange(setting, value, seconds, scratch);
    Add(scratch);
}

void ReplayRecorder::NoteStoreEdit(std::string_view key, std::int32_t value) {
    scratch.clear();
    Replay::Encoder::StoreEdit(key, value, scratch);
    Add(scratch);
}

void ReplayRecorder::NoteAdsResult(int result) {
    scratch.clear();
    Replay::Encoder::AdsResult(result, scratch);
    Add(scratch);
}

void ReplayRecorder::GameStarted(int paddle) {
    // A game that starts while another is open (a restart) ends that one first.
    if (gameOpen && !endPending) {
        // This file closes in mid-frame, without a checkpoint for the frame. The start record then
        // goes to `run` alone and so into the next file, which is why the player lets a start pass
        // at a file's end.
        pendingEnd =
            Replay::End{Replay::EndReason::Left, 0, 0, engine ? engine->GetClock().Time() : 0.0, frames};
        CloseGame();
    }
    header.paddle = paddle;
    startPending = true;
}

void ReplayRecorder::GameEnded(const Replay::End& end, bool best) {
    if (!gameOpen && !startPending) return;
    pendingEnd = end;
    // Replaces the caller's count with the run's, lead-in included; the player does the same, so
    // `EndMatches` compares like with like.
    pendingEnd.frames = frames;
    endBest = best;
    endPending = true;
}

void ReplayRecorder::EndRun(const Replay::End& end) {
    if (!gameOpen) return;
    pendingEnd = end;
    pendingEnd.frames = frames;
    endBest = false;
    CloseGame();
}

void ReplayRecorder::OpenGame() {
    if (!folder || !folder->InUse()) return;
    std::string error;
    std::uint64_t sequence = 0;
    if (!folder->BeginGame(sequence, &error)) {
        TellFailure(error + "; this game is not recorded");
        return;
    }
    header.sequence = sequence;
    // The frames before this one lead in: the file plays from the run's first frame.
    header.leadInFrames = frames - 1;
    std::string head;
    Replay::WriteHeader(header, head);
    Write(head);
    gameBytes = head.size();
    zip = std::make_unique<z_stream_s>();
    *zip = z_stream_s{};
    deflateInit(zip.get(), Z_BEST_COMPRESSION);
    gameOpen = true;
    framesSinceFlush = 0;
    // The whole run is needed, not just this game: each frame is coded against the one before, and
    // the checkpoint hashes reach back to the first.
    waiting = run;
    Deflate(Z_SYNC_FLUSH);
}

void ReplayRecorder::Deflate(int flush) {
    if (!zip) return;
    zip->next_in = reinterpret_cast<Bytef*>(waiting.data());
    zip->avail_in = static_cast<uInt>(waiting.size());
    // A completely filled buffer may mean that zlib holds more output, so the loop goes on until a
    // round leaves room.
    do {
        packed.resize(64 * 1024);
        zip->next_out = reinterpret_cast<Bytef*>(packed.data());
        zip->avail_out = static_cast<uInt>(packed.size());
        deflate(zip.get(), flush);
        const std::size_t n = packed.size() - zip->avail_out;
        if (n > 0) {
            Write(std::string_view(packed.data(), n));
            gameBytes += n;
        }
    } while (zip->avail_out == 0);
    waiting.clear();
}

void ReplayRecorder::CloseGame() {
    if (!gameOpen) return;
    // The end is the game's alone: the run's records, which lead into the next game, go on
    // without it.
    scratch.clear();
    // Appended to `waiting` directly, as `Add` would put it into `run` too.
    Replay::Encoder::EndOfGame(pendingEnd, scratch);
    waiting.append(scratch);
    Deflate(Z_FINISH);
    deflateEnd(zip.get());
    zip.reset();
    gameOpen = false;
    std::string error;
    if (!folder->FinishGame(endBest, &error)) TellFailure(error);
}

void ReplayRecorder::Write(std::string_view bytes) {
    std::string error;
    if (!folder->Append(bytes, &error) && !error.empty())
        TellFailure(error + "; the rest of this game is not recorded");
}

void ReplayRecorder::TellFailure(const std::string& error) {
    // One line a run: a full disk fails every game after the first the same way.
    if (toldFailure) return;
    toldFailure = true;
    std::fprintf(stderr, "corvella: %s\n", error.c_str());
}
