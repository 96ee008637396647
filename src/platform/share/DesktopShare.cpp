/*
 * Carries out a share on a desktop in two independent steps, first the picture and then the text,
 * so a failure in one does not stop the other. Each step records its success in the outcome and
 * its failure in a text of problems; the notice is built from the first, the return value and the
 * error from the second.
 */
#include "platform/share/DesktopShare.h"

#include <system_error>

#include "platform/SafeFile.h"
#include "platform/automation/WriteGuard.h"
#include "platform/share/ScreenshotFile.h"
#include "platform/share/ShareRequest.h"
#include "platform/ui/Notice.h"

namespace {
/// The largest picture copied: a screenshot of the largest window is a few megabytes.
constexpr std::uintmax_t kMaxPictureBytes = 256u << 20;
}  // namespace

namespace DesktopShare {
bool HandOver(const ShareRequest& request, const std::filesystem::path& picturesFolder,
              const std::function<bool(const std::string&)>& toClipboard, Outcome* outcome,
              std::string* error) {
    Outcome done;
    std::string problems;
    if (!request.Files().empty()) {
        // Files only accumulate in a request, so the last one is the newest; it alone is handed
        // over.
        const std::filesystem::path file = request.Files().back();
        // The original counts as the result until a copy succeeds, so after a failed copy the
        // notice still names a file.
        done.picture = file;
        std::error_code ec;
        // A picture already in the pictures folder is not copied again. When the comparison itself
        // fails, it gives false through `ec` instead of throwing, and the copy is tried.
        if (!picturesFolder.empty() && !std::filesystem::equivalent(file.parent_path(), picturesFolder, ec)) {
            // A new name (an earlier picture of the same second stays), never written through a
            // link, and never one of the game's own files.
            const std::filesystem::path copy =
                ScreenshotFile::FreeName(picturesFolder, file.filename().string());
            // An empty `why` means no objection so far; each later step runs only while it is
            // empty.
            std::string why = WriteGuard::Refusal(copy);
            if (why.empty()) {
                const std::optional<std::string> picture = SafeFile::ReadAll(file, kMaxPictureBytes);
                if (!picture) {
                    why = "the picture cannot be read back";
                } else if (!SafeFile::WriteAtomically(copy, *picture, &why)) {
                    why = "it cannot be written: " + why;
                }
            }
            if (!why.empty()) {
                problems = "the picture could not be copied to " + copy.string() + " (" + why + ")";
            } else {
                done.picture = copy;
            }
        }
    }
    if (!request.Text().empty()) {
        // An empty function counts as a clipboard that refused the text.
        done.onClipboard = toClipboard && toClipboard(request.Text());
        if (!done.onClipboard) {
            if (!problems.empty()) problems += "; ";
            problems += "the message could not be put on the clipboard";
        }
    }
    if (!done.picture.empty() || done.onClipboard) Notice::Show(NoticeText(done));
    if (outcome != nullptr) *outcome = done;
    // A partial success still returns false: with the picture copied and the clipboard refused,
    // the notice names the copy and `error` tells of the message.
    if (problems.empty()) return true;
    if (error != nullptr) *error = problems;
    return false;
}

std::string NoticeText(const Outcome& outcome) {
    std::string text;
    if (!outcome.picture.empty()) text = "Picture saved to " + outcome.picture.string();
    if (outcome.onClipboard) {
        if (!text.empty()) text += "\n";
        text += "The message is on the clipboard";
    }
    return text;
}
}  // namespace DesktopShare
