#pragma once

#include <string>

#include "platform/EngineSystem.h"
#include "platform/share/ShareFacility.h"

/// The share facility of a desktop window, doing what a desktop does with a share: the text
/// goes to the clipboard, ready to paste, and the newest file is opened in the desktop's
/// viewer for the player to pass on. Needs SDL's video to be running (a window).
class DesktopShareSheet final : public EngineSystem, public ShareFacility {
public:
    bool Share(const ShareRequest& request, std::string* error) override;
};
