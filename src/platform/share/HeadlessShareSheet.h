#pragma once

#include <string>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/share/ShareFacility.h"
#include "platform/share/ShareRequest.h"

/// The share facility of a headless run and of tests: it does what the desktop does (see
/// `DesktopShare`) with a clipboard of its own and no pictures folder, so the picture stays in
/// the data folder, and it keeps a copy of every request handed to it.
class HeadlessShareSheet final : public EngineSystem, public ShareFacility {
public:
    bool Share(const ShareRequest& request, std::string* error) override;
    bool CopyText(const std::string& text) override;
    /// Every request shared so far, oldest first.
    const std::vector<ShareRequest>& Shared() const { return shared; }
    /// The text last put on its clipboard.
    const std::string& Clipboard() const { return clipboard; }

private:
    std::vector<ShareRequest> shared;
    std::string clipboard;
};
