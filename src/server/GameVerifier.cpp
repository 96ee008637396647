/*
 * Checks a replay by running game programs as bounded child processes and reading the `key=value`
 * lines they print. Start asks each program for its build identity and keeps a map from identity
 * to program. Verify writes the replay into a folder of its own, asks one build for the header
 * with `--info`, then has the build named there play it with `--verify`. A step that fails returns
 * at once with the cause in `reason`, and the folder is removed on every way out.
 */
#include "server/GameVerifier.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

// Text without a newline is taken whole, since find then gives npos. The cut at 300 bytes may
// split a UTF-8 character, which does no harm because each byte outside printable ASCII becomes
// '?' afterwards.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (line.size() > 300) {
        line.resize(300);
    }
    for (char& c : line) {
        // What a verifier says goes into JSON answers: plain ASCII only.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            c = '?';
        }
    }
    return line;
}

/// Why a bounded run ended badly, or nothing when it ran to an exit.
std::optional<std::string> BoundBroken(const ProcessResult& r, const ProcessBounds& bounds) {
    // The order matters: a child that never started has no other result to report, and one stopped
    // at a bound may also have ended by a signal, which would read as a crash. A plain non-zero
    // exit is not covered here; callers test exitCode themselves.
    if (!r.started) {
        return "the verifier could not start: " + r.why;
    }
    if (r.overMemory) {
        // Shifting by 20 turns bytes into MiB: 536870912 is shown as 512.
        return "verification passed its memory bound (" + std::to_string(bounds.memoryBytes >> 20) + " MiB)";
    }
    if (r.overCpu) {
        return "verification passed its CPU time bound (" +
               std::to_string(static_cast<int>(bounds.cpuSeconds)) + " s)";
    }
    if (r.overWall) {
        return "verification passed its time bound";
    }
    if (r.signal != 0) {
        return "the verifier crashed on this replay (signal " + std::to_string(r.signal) + ")";
    }
    return std::nullopt;
}

// Accepts a decimal number only when it fills the text to its end, so "12x" fails, and leaves
// `out` alone on failure. Empty text is refused first because strtoll would read it as 0. errno is
// cleared because strtoll sets it on overflow but does not reset it on success.
bool ParseInt(const std::string& text, std::int64_t& out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') {
        return false;
    }
    out = v;
    return true;
}

/// A folder of its own per replay under the work folder, removed with it.
class JobFolder {
public:
    explicit JobFolder(const std::string& under) {
        std::string pattern = under + "/verify.XXXXXX";
        // mkdtemp writes the chosen name over the XXXXXX in place. When it fails the path stays
        // empty, which is how callers learn of it and why the destructor then removes nothing.
        if (mkdtemp(pattern.data())) {
            path = pattern;
        }
    }
    ~JobFolder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    std::string path;
};

}  // namespace

// Words are split at white space, so a value cannot hold a space. The first '=' divides a word:
// `a=b=c` gives a the value "b=c". Words without a key are skipped, and of two equal keys the
// first one stays.
std::map<std::string, std::string> LineFields(const std::string& line) {
    std::map<std::string, std::string> fields;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        const auto eq = word.find('=');
        if (eq != std::string::npos && eq > 0) {
            fields.emplace(word.substr(0, eq), word.substr(eq + 1));
        }
    }
    return fields;
}

std::optional<GameVerifier> GameVerifier::Start(const std::vector<std::string>& programs,
                                                const std::string& workFolder, const ProcessBounds& bounds,
                                                std::string& why) {
    std::map<std::string, std::string> builds;
    JobFolder folder(workFolder);
    if (folder.path.empty()) {
        why = "cannot make a folder under " + workFolder + ": " + std::strerror(errno);
        return std::nullopt;
    }
    for (const std::string& program : programs) {
        // The path is stored absolute so that Verify can run the program whatever the current
        // folder is by then.
        const std::string absolute = std::filesystem::absolute(program).string();
        ProcessBounds quick = bounds;
        quick.memoryBytes = 0;
        const ProcessResult r = RunBounded({absolute, "--build-id"}, folder.path, quick);
        const auto fields = LineFields(FirstLine(r.out));
        if (!r.started || r.exitCode != 0 || !fields.count("build") || fields.at("build").empty()) {
            why = "the game " + program + " gave no build identity (`" + program +
                  " --build-id` must print build=<identity>); " +
                  (r.started ? FirstLine(r.err.empty() ? r.out : r.err) : r.why);
            return std::nullopt;
        }
        // When two programs report the same identity, the later one in the list takes the place of
        // the earlier.
        builds[fields.at("build")] = absolute;
    }
    return GameVerifier(std::move(builds), workFolder, bounds);
}

std::vector<std::string> GameVerifier::Builds() const {
    std::vector<std::string> out;
    for (const auto& [build, program] : games) {
        out.push_back(build);
    }
    return out;
}

VerifyOutcome GameVerifier::Verify(const std::string& replay) {
    VerifyOutcome outcome;
    JobFolder folder(workFolder);
    // The first build in the map is used below to read the header, so at least one must exist.
    if (folder.path.empty() || games.empty()) {
        outcome.reason = "the verifier has no folder to work in";
        return outcome;
    }
    const std::string file = folder.path + "/game.replay";
    {
        // O_EXCL insists on a new file and 0600 keeps it to this user. A short write counts as a
        // failure, since a cut replay would be judged as if the player had sent it that way.
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const bool written =
            fd >= 0 && write(fd, replay.data(), replay.size()) == static_cast<ssize_t>(replay.size());
        if (fd >= 0) {
            close(fd);
        }
        if (!written) {
            outcome.reason = "the verifier could not write the replay to its folder";
            return outcome;
        }
    }

    // Which build recorded it: any of our builds reads another's header.
    ProcessBounds infoBounds = bounds;
    // Reading a header gets at most 10 s of CPU: a bound of 60 becomes 10, a bound of 5 stays 5.
    // BoundBroken gets the same bounds so that its message names the limit that applied.
    infoBounds.cpuSeconds = std::min(bounds.cpuSeconds, 10.0);
    const ProcessResult info =
        RunBounded({games.begin()->second, "--replay", file, "--info"}, folder.path, infoBounds);
    if (auto broken = BoundBroken(info, infoBounds)) {
        outcome.reason = *broken;
        return outcome;
    }
    if (info.exitCode != 0) {
        const std::string said = FirstLine(info.err.empty() ? info.out : info.err);
        outcome.reason = "unreadable replay" + (said.empty() ? std::string() : ": " + said);
        return outcome;
    }
    const auto header = LineFields(FirstLine(info.out));
    // Build and seed go into the outcome as soon as they are known, so a replay refused further on
    // still carries them.
    outcome.build = header.count("build") ? header.at("build") : "";
    if (!header.count("seed") || !ParseInt(header.at("seed"), outcome.seed)) {
        outcome.reason = "unreadable replay: it names no seed";
        return outcome;
    }
    const auto game = games.find(outcome.build);
    if (game == games.end()) {
        std::string known;
        for (const auto& [build, program] : games) {
            known += (known.empty() ? "" : ", ") + build;
        }
        outcome.reason = "unknown build '" + FirstLine(outcome.build) + "'; this server verifies " + known;
        return outcome;
    }

    const ProcessResult run =
        RunBounded({game->second, "--headless", "--replay", file, "--verify"}, folder.path, bounds);
    // Both runs are counted, 0.25 s and 1.5 s giving 1750, and this comes before the bound check
    // so that a replay stopped at a bound still reports its cost.
    outcome.cpuMs = static_cast<std::int64_t>((info.cpuSeconds + run.cpuSeconds) * 1000);
    if (auto broken = BoundBroken(run, bounds)) {
        outcome.reason = *broken;
        return outcome;
    }
    const std::string line = FirstLine(run.out);
    const auto fields = LineFields(line);
    if (run.exitCode == 3) {
        // Takes the second line, where the detail follows the verdict. With no newline, npos + 1
        // wraps to 0 and the only line is used; min keeps the start within the text.
        std::string said = FirstLine(run.out.substr(std::min(run.out.size(), run.out.find('\n') + 1)));
        outcome.reason = "the replay does not play back as recorded" + (said.empty() ? "" : ": " + said);
        return outcome;
    }
    if (run.exitCode == 2) {
        const std::string said = FirstLine(run.err.empty() ? run.out : run.err);
        outcome.reason = "the replay was refused" + (said.empty() ? std::string() : ": " + said);
        return outcome;
    }
    if (run.exitCode != 0) {
        // The verifier answers 0, 2 or 3; anything else is a verifier that failed on this replay
        // (a sanitizer build reports a crash as an exit).
        outcome.reason = "the verifier crashed on this replay (exit " + std::to_string(run.exitCode) + ")";
        return outcome;
    }
    // A missing field is passed on as empty text, which ParseInt refuses, so `at` is not reached
    // for a key that is absent.
    std::int64_t level = 0;
    double gameSeconds = 0;
    const bool readable =
        fields.count("verified") && ParseInt(fields.count("level") ? fields.at("level") : "", level) &&
        ParseInt(fields.count("score") ? fields.at("score") : "", outcome.score) &&
        ParseInt(fields.count("frames") ? fields.at("frames") : "", outcome.frames) && fields.count("game_s");
    if (readable) {
        char* end = nullptr;
        gameSeconds = std::strtod(fields.at("game_s").c_str(), &end);
        // strtod also accepts "inf" and "nan", hence the isfinite test. The -1 marks an unusable
        // time, which the next check turns into "no verdict".
        if (*end != '\0' || !std::isfinite(gameSeconds) || gameSeconds < 0) {
            gameSeconds = -1;
        }
    }
    if (!readable || fields.at("verified") != "yes" || gameSeconds < 0) {
        outcome.reason = "the verifier gave no verdict (" + line + ")";
        return outcome;
    }
    outcome.verified = true;
    outcome.level = static_cast<int>(level);
    // Rounded to the nearest millisecond: 12.3456 s becomes 12346.
    outcome.gameMs = static_cast<std::int64_t>(std::llround(gameSeconds * 1000));
    return outcome;
}
