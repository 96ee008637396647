#pragma once

#include <string>
#include <string_view>

/// The five-line boast that goes with a shared screenshot, and the trace of a share.
namespace ShareMessage {
/// Between the lines; none follows the last.
inline constexpr const char* kLineSeparator = "\n";

/// "<game>.. It is an Amazing game", "My Best Score is <best>", "Can you Beat my score??",
/// "Get <game> here: ", `storeUrl`. The best score is the stored "HighScore" read now, with
/// default 1.
std::string Build(std::string_view gameName, std::string_view storeUrl);

/// How a share was handed over, as the `share` trace event says it.
inline constexpr const char* kViaIntent = "intent";
inline constexpr const char* kViaSheet = "sheet";
inline constexpr const char* kViaNone = "none";

/// Traces `share`: the file written, the message, how it was handed over and how many files
/// went with it.
void TraceShare(std::string_view file, std::string_view message, const char* via, std::size_t fileCount);
/// What the screen says when a share fails.
inline constexpr const char* kFailureLine = "Could not save the screenshot";
/// Says on stderr and, in one short line, on the screen that a screenshot was not shared.
void ReportFailure(std::string_view error);
}  // namespace ShareMessage
