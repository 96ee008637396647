#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Routine.h"

/// Shares a screenshot of the game with the five-line boast through an Android send intent
/// built over the engine's Android bridge. The game-over screen's share button uses it. Off the
/// device the screenshot is written and no intent is started.
class ShareScreenScript final : public Component {
public:
    static ShareScreenScript* instance;

    static constexpr const char* kShareScreenshot = "ShareScreenshot";
    /// The game the message names in its first and fourth lines.
    static constexpr const char* kGameName = "Corvella";

    /// True while a share routine of this component runs.
    bool isProcessing = false;
    /// The message of the last share.
    std::string message;

    /// Starts a share unless one is running; plays no sound (the caller does).
    void ButtonShare();

    void Awake() override;
    /// A share cut short by deactivation no longer blocks the next one.
    void OnDisable() override;
    void OnDestroy() override;

private:
    /// Becomes `instance` unless a live one is held.
    void MakeInstance();
    /// Waits for the end of the frame, writes the screenshot and, on the device, starts the
    /// send intent; ends in that same frame.
    Routine ShareScreenshot();
    void StartSendIntent(const std::string& destination) const;
};
