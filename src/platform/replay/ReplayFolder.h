#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// The replays of a data folder, in its folder `replays/`: the last kRing games
/// (`game-NNNNNN.cvr`, numbered in the order played; one being written, or cut short by a
/// kill, is `game-NNNNNN.part`) and the best game's (`best.cvr`). Files are made exclusively
/// without following links, flushed to disk before they are renamed into place, and the
/// folder is flushed after; a `replays` that is a link or no folder is refused.
class ReplayFolder {
public:
    static constexpr const char* kFolderName = "replays";
    static constexpr const char* kBestName = "best.cvr";
    static constexpr int kRing = 20;

    ReplayFolder() = default;
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;
    ~ReplayFolder();

    /// Opens (and makes) `dataFolder`/replays; false with a one-line `error`. Made again at
    /// each game's start, so a data folder deleted meanwhile is made again, as the store's is.
    bool Open(const std::filesystem::path& dataFolder, std::string* error);
    /// Keeps the games of `dataFolder`; the folder is made when the first game starts.
    void Use(const std::filesystem::path& dataFolder) { data = dataFolder; }
    bool InUse() const { return !data.empty(); }

    /// Starts the next game's file (opening the folder again); its number in `sequence`.
    /// False with `error`.
    bool BeginGame(std::uint64_t& sequence, std::string* error);
    /// Appends to the game's file. False once a write has failed; the first failure sets
    /// `error` to a one-line reason (later calls leave it alone).
    bool Append(std::string_view bytes, std::string* error = nullptr);
    /// Flushes the game's file to disk, renames it to its finished name and flushes the
    /// folder, then drops the oldest games beyond the ring. With `best`, also copies it to
    /// best.cvr the same safe way.
    bool FinishGame(bool best, std::string* error);
    /// Closes an unfinished game's file as it stands (a run that stops mid-game keeps it).
    void AbandonGame();

    /// Where the last finished game and the best game are (empty when there is none).
    static std::filesystem::path LastGame(const std::filesystem::path& dataFolder);
    static std::filesystem::path BestGame(const std::filesystem::path& dataFolder);
    /// `game-NNNNNN` + `extension`.
    static std::string GameName(std::uint64_t sequence, std::string_view extension);

private:
    /// The highest game number in the folder.
    std::uint64_t HighestGame() const;
    void PruneRing();

    std::filesystem::path data;
    std::filesystem::path folder;
    int dirFd = -1;
    int gameFd = -1;
    std::uint64_t gameSequence = 0;
    bool gameFailed = false;
    /// Why the game's file failed, as the system said it.
    int gameErrno = 0;
};
