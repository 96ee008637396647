#pragma once

#include <optional>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/share/ShareRequest.h"

/// Shares a screenshot with the five-line boast through the device's share sheet. Its share
/// request lives as long as the component, so every share hands over the screenshots of all
/// the shares before it too. `ShareScreen` is a handler for a share button of the scene.
class ShareScreenShot final : public Component {
public:
    static constexpr const char* kTakeScrrenShot = "TakeScrrenShot";
    /// The game the message and the share's title name.
    static constexpr const char* kGameName = "Pellavor";

    /// True while a share routine of this component runs.
    bool isProcessing = false;

    /// Plays the click, then starts a share unless one is running.
    void ShareScreen();

    /// Creates the share request.
    void Start() override;
    /// A share cut short by deactivation no longer blocks the next one.
    void OnDisable() override;

    /// The share request, once created.
    const ShareRequest* Request() const { return shareRequest ? &*shareRequest : nullptr; }

private:
    /// Waits for the end of the frame, writes the screenshot, adds it to the request and opens
    /// the share sheet; ends in that same frame.
    Routine TakeScrrenShot();

    std::optional<ShareRequest> shareRequest;
};
