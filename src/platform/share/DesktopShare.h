#pragma once

#include <filesystem>
#include <functional>
#include <string>

class ShareRequest;

/// What a desktop does with a share, where no share sheet exists: the newest picture is
/// copied into the user's pictures folder (or stays where it is when there is none), the text
/// goes to the clipboard, and a notice says where the picture is.
namespace DesktopShare {
struct Outcome {
    /// Where the player finds the picture: the copy, or the file itself.
    std::filesystem::path picture;
    bool onClipboard = false;
};

/// Hands `request` over; `toClipboard` puts a text on the clipboard and says whether it could.
/// False with `error` set when the picture could not be copied or the text could not go to
/// the clipboard; what could be done is done and said in the notice either way.
bool HandOver(const ShareRequest& request, const std::filesystem::path& picturesFolder,
              const std::function<bool(const std::string&)>& toClipboard, Outcome* outcome,
              std::string* error);

/// The notice's text for an outcome: "Picture saved to PATH" and, when it is,
/// "The message is on the clipboard".
std::string NoticeText(const Outcome& outcome);
}  // namespace DesktopShare
