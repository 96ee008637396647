#pragma once

#include <iosfwd>
#include <string>

#include "app/Application.h"
#include "app/CommandLine.h"

/// The runs of a replay file: `--info` describes it, `--verify` plays it headless as fast as
/// the machine allows and says whether it ends as recorded, and `--replay FILE` alone shows it
/// in a window at real speed (Space pauses, Right doubles the speed, Left halves it, Escape
/// leaves). Nothing of the player's reaches the game, and nothing is written to a data folder.
namespace ReplayRun {
/// Exit statuses of `--verify`.
inline constexpr int kVerified = 0;
inline constexpr int kDiverged = 3;
inline constexpr int kRefused = 2;

/// `replay_format=N build=<identity> seed=N paddle=N` on `out`, or one line on `err` and 2.
int Info(const std::string& path, std::ostream& out, std::ostream& err);
/// Verifies or watches, as the options say; the result line on `out`, refusals on `err`.
int Run(const RunOptions& options, const Application::ContentRegistration& registerContent, std::ostream& out,
        std::ostream& err);
}  // namespace ReplayRun
