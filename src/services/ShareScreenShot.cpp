/*
 * Shares screenshots through one ShareRequest that outlives the single share. ShareScreen starts a
 * routine that waits for the end of the frame, sets title and text anew, writes the picture, adds
 * its file and opens the share.
 */
#include "services/ShareScreenShot.h"

#include <string>

#include "core/ScreenRequests.h"
#include "platform/share/ScreenshotFile.h"
#include "services/ServiceConfig.h"
#include "services/ShareMessage.h"

void ShareScreenShot::Start() {
    shareRequest.emplace();
}

void ShareScreenShot::OnDisable() {
    isProcessing = false;
}

void ShareScreenShot::ShareScreen() {
    if (ScreenRequests::instance != nullptr) ScreenRequests::instance->PlayButtonClickSound();
    if (!isProcessing) StartRoutine(kTakeScrrenShot, TakeScrrenShot());
}

Routine ShareScreenShot::TakeScrrenShot() {
    isProcessing = true;
    co_await WaitForEndOfFrame{};
    const std::string message = ShareMessage::Build(kGameName, ServiceConfig::kShareSheetStoreUrl);
    // A button may be pressed before the component's first frame; the request is made then.
    if (!shareRequest) shareRequest.emplace();
    shareRequest->SetTitle(kGameName).SetText(message);
    std::string error;
    const std::string destination = ScreenshotFile::Save(&error);
    if (destination.empty()) {
        ShareMessage::ReportFailure(error);
        isProcessing = false;
        co_return;
    }
    // Reached only with a written file, so a failed share leaves the request's file list as it
    // was.
    shareRequest->AddFile(destination);
    shareRequest->Share();
    // The count covers the whole request: the third share that got its screenshot written traces
    // 3, not 1.
    ShareMessage::TraceShare(destination, message, ShareMessage::kViaSheet, shareRequest->Files().size());
    isProcessing = false;
}
