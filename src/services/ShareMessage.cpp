/*
 * Puts the share text together around the stored best score, and gives the share components one
 * way to trace a share and to tell of a failed one. A share calls Build first, then ReportFailure
 * when no file was written, or TraceShare once the hand-over has been tried.
 */
#include "services/ShareMessage.h"

#include <iostream>

#include "core/Prefs.h"
#include "core/StoredKeys.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/ui/Notice.h"

namespace ShareMessage {
std::string Build(std::string_view gameName, std::string_view storeUrl) {
    const auto best = Prefs::GetInt(StoredKeys::kHighScore, StoredKeys::kHighScoreShareDefault);
    std::string message;
    message.append(gameName).append(".. It is an Amazing game").append(kLineSeparator);
    message.append("My Best Score is ").append(std::to_string(best)).append(kLineSeparator);
    message.append("Can you Beat my score??").append(kLineSeparator);
    message.append("Get ").append(gameName).append(" here: ").append(kLineSeparator);
    message.append(storeUrl);
    return message;
}

void TraceShare(std::string_view file, std::string_view message, const char* via, std::size_t fileCount) {
    Trace::Write(TraceEvents::kShare, [&](TraceEvent& e) {
        e.Field("file", file).Field("message", message).Field("via", via);
        e.Field("files", static_cast<unsigned long long>(fileCount));
    });
}

// The cause goes to stderr only; the player sees the same fixed line whatever went wrong.
void ReportFailure(std::string_view error) {
    std::cerr << "corvella: the screenshot was not shared: " << error << "\n";
    Notice::Show(kFailureLine);
}
}  // namespace ShareMessage
