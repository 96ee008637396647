#pragma once

#include <filesystem>
#include <string>

#include "platform/EngineSystem.h"
#include "platform/share/ShareFacility.h"

/// The share facility of a desktop window (see `DesktopShare`): the picture is copied into
/// the user's pictures folder, the text goes to the desktop's clipboard, a notice says where
/// the picture is. Needs SDL's video to be running (a window).
class DesktopShareSheet final : public EngineSystem, public ShareFacility {
public:
    /// `picturesFolder`: where pictures are copied; empty keeps them where they are.
    explicit DesktopShareSheet(std::filesystem::path picturesFolder);

    bool Share(const ShareRequest& request, std::string* error) override;
    bool CopyText(const std::string& text) override;

private:
    std::filesystem::path picturesFolder;
};
