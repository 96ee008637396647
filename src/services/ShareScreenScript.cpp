/*
 * Runs one share at a time as a routine that builds the message, writes the screenshot and passes
 * both on. On a device they travel in a send intent put together call by call over the bridge;
 * elsewhere a ShareRequest takes them. The routine raises isProcessing at its start and lowers it
 * at both of its ends, and ButtonShare starts nothing while it is up.
 */
#include "services/ShareScreenScript.h"

#include <vector>

#include "platform/share/AndroidBridge.h"
#include "platform/share/ScreenshotFile.h"
#include "platform/share/ShareRequest.h"
#include "services/ServiceConfig.h"
#include "services/ShareMessage.h"

ShareScreenScript* ShareScreenScript::instance = nullptr;

namespace {
constexpr const char* kIntentClass = "android.content.Intent";
constexpr const char* kUriClass = "android.net.Uri";
constexpr const char* kActionSend = "ACTION_SEND";
constexpr const char* kExtraStream = "EXTRA_STREAM";
constexpr const char* kExtraText = "EXTRA_TEXT";
constexpr const char* kExtraSubject = "EXTRA_SUBJECT";
constexpr const char* kSubject = "SUBJECT";
// The type the intent carries, although the file is a PNG: receivers treat it as an image.
constexpr const char* kIntentType = "image/jpeg";
}  // namespace

void ShareScreenScript::Awake() {
    MakeInstance();
}

void ShareScreenScript::MakeInstance() {
    // The first component awake keeps the slot. One that woke while it was held does not move up
    // later, since only Awake comes here.
    if (instance == nullptr) instance = this;
}

void ShareScreenScript::OnDisable() {
    // A routine stopped at its co_await does not reach its own reset of the flag, and ButtonShare
    // would then ignore later presses.
    isProcessing = false;
}

void ShareScreenScript::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ShareScreenScript::ButtonShare() {
    if (!isProcessing) StartRoutine(kShareScreenshot, ShareScreenshot());
}

Routine ShareScreenScript::ShareScreenshot() {
    isProcessing = true;
    co_await WaitForEndOfFrame{};
    message = ShareMessage::Build(kGameName, ServiceConfig::kShareIntentStoreUrl);
    std::string error;
    const std::string destination = ScreenshotFile::Save(&error);
    // An empty path is how Save tells of failure, with the reason in `error`. This way out leaves
    // no `share` trace and has to lower the flag itself.
    if (destination.empty()) {
        ShareMessage::ReportFailure(error);
        isProcessing = false;
        co_return;
    }
    const char* via = ShareMessage::kViaIntent;
    if (AndroidBridge::OnDevice()) {
        StartSendIntent(destination);
    } else {
        // Off the phone the desktop's share stand-in takes the picture and the message: a copy
        // in the pictures folder, the message on the clipboard, a notice that says where.
        ShareRequest request;
        request.SetTitle(kGameName).SetText(message).AddFile(destination);
        via = request.Share() ? ShareMessage::kViaSheet : ShareMessage::kViaNone;
    }
    ShareMessage::TraceShare(destination, message, via, 1);
    isProcessing = false;
}

// Adds action, picture, texts and type before startActivity, which hands over the intent as filled
// so far. It reads `message`, so ShareScreenshot must set that first.
void ShareScreenScript::StartSendIntent(const std::string& destination) const {
    AndroidBridge& bridge = AndroidBridge::Current();
    const AndroidObject intent = bridge.NewObject(kIntentClass);
    bridge.Call(intent, "setAction", {bridge.GetStaticString(kIntentClass, kActionSend)});
    const AndroidObject uri =
        bridge.CallStaticObject(kUriClass, "parse", {ScreenshotFile::FileUrl(destination)});
    // The picture goes in as the parsed Uri object, the texts below as plain strings.
    bridge.Call(intent, "putExtra", {bridge.GetStaticString(kIntentClass, kExtraStream), uri});
    bridge.Call(intent, "putExtra", {bridge.GetStaticString(kIntentClass, kExtraText), message});
    bridge.Call(intent, "putExtra",
                {bridge.GetStaticString(kIntentClass, kExtraSubject), std::string(kSubject)});
    bridge.Call(intent, "setType", {std::string(kIntentType)});
    bridge.Call(bridge.CurrentActivity(), "startActivity", {intent});
}
