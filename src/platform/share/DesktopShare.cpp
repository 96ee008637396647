/*
 * Carries out a share in two independent steps, picture then text, gathering failures in one
 * string so that a failed copy does not stop the clipboard step. The notice is built from what
 * succeeded, and the caller's outcome is filled in on failure too.
 */
#include "platform/share/DesktopShare.h"

#include <system_error>

#include "platform/share/ShareRequest.h"
#include "platform/ui/Notice.h"

namespace DesktopShare {
bool HandOver(const ShareRequest& request, const std::filesystem::path& picturesFolder,
              const std::function<bool(const std::string&)>& toClipboard, Outcome* outcome,
              std::string* error) {
    Outcome done;
    std::string problems;
    if (!request.Files().empty()) {
        const std::filesystem::path file = request.Files().back();
        // Set before the copy is tried, so a failed copy still leaves the notice pointing at the
        // original file.
        done.picture = file;
        std::error_code ec;
        // A picture already in the folder is not copied onto itself, which `copy_file` would
        // report as an error. If the comparison itself fails it gives false, and the copy's own
        // result decides.
        if (!picturesFolder.empty() && !std::filesystem::equivalent(file.parent_path(), picturesFolder, ec)) {
            const std::filesystem::path copy = picturesFolder / file.filename();
            std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) {
                problems = "the picture could not be copied to " + copy.string() + " (" + ec.message() + ")";
            } else {
                done.picture = copy;
            }
        }
    }
    if (!request.Text().empty()) {
        // An empty `toClipboard` counts as a failure instead of throwing.
        done.onClipboard = toClipboard && toClipboard(request.Text());
        if (!done.onClipboard) {
            if (!problems.empty()) problems += "; ";
            problems += "the message could not be put on the clipboard";
        }
    }
    if (!done.picture.empty() || done.onClipboard) Notice::Show(NoticeText(done));
    if (outcome != nullptr) *outcome = done;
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
