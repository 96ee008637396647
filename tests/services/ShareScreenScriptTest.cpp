/*
 * Runs ShareScreenScript through whole shares, from the click over the screenshot to the
 * hand-over, and checks what comes out at the far end. ButtonShare only starts a share:
 * isProcessing is set at once and the work is done during the next frame, so each test clicks,
 * runs a frame and then looks. Away from the device the share goes to the desktop sheet, while an
 * installed AndroidBridge turns it into an intent. Further tests cover a failed write and a
 * deactivation, after which the script must accept a new share.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <variant>

#include "ShareTestScene.h"
#include "core/Prefs.h"
#include "core/StoredKeys.h"
#include "platform/share/AndroidBridge.h"
#include "platform/ui/Notice.h"
#include "services/ServiceConfig.h"
#include "services/ShareMessage.h"
#include "services/ShareScreenScript.h"

using service_test::PngHeader;
using service_test::ShareScene;

namespace {
ShareScreenScript& AddScript(Engine& engine) {
    return *engine.CurrentScene().CreateObject("ShareScreenScript").AddComponent<ShareScreenScript>();
}

const std::string kMessageWithNoBest = std::string("Corvella.. It is an Amazing game\n") +
                                       "My Best Score is 1\n" + "Can you Beat my score??\n" +
                                       "Get Corvella here: \n" + ServiceConfig::kShareIntentStoreUrl;

/// Writes down what crosses the bridge, one line a call, as a phone's bridge would carry it.
class RecordingBridge final : public AndroidBridge {
public:
    std::vector<std::string> calls;
    // Handles count up from 1 in the order in which objects are obtained, so a recorded "#2"
    // always means the second object.
    std::uint64_t next = 1;

    AndroidObject NewObject(std::string_view className) override {
        calls.push_back("new " + std::string(className));
        return {next++};
    }
    std::string GetStaticString(std::string_view className, std::string_view field) override {
        // The field's full name stands in for its value, and the read itself is not recorded.
        // Constants therefore appear by name in the arguments of the calls that use them.
        return std::string(className) + "." + std::string(field);
    }
    AndroidObject GetStaticObject(std::string_view className, std::string_view field) override {
        calls.push_back("static " + std::string(className) + "." + std::string(field));
        return {next++};
    }
    AndroidObject CallStaticObject(std::string_view className, std::string_view method,
                                   const std::vector<AndroidArg>& args) override {
        calls.push_back(std::string(className) + "." + std::string(method) + Args(args));
        return {next++};
    }
    void Call(AndroidObject target, std::string_view method, const std::vector<AndroidArg>& args) override {
        calls.push_back("#" + std::to_string(target.handle) + "." + std::string(method) + Args(args));
    }

private:
    static std::string Args(const std::vector<AndroidArg>& args) {
        std::string out;
        for (const auto& a : args) {
            // Strings are written as they are and objects as "#" and their handle, each after a
            // space, so a whole call can be compared as one line.
            out += " ";
            out += std::holds_alternative<std::string>(a)
                       ? std::get<std::string>(a)
                       : "#" + std::to_string(std::get<AndroidObject>(a).handle);
        }
        return out;
    }
};
}  // namespace

TEST(ShareScreenScript,
     TwoClicksInOneFrameWriteOneScreenshotWithTheFiveLinesAndTheDesktopStandInOffTheDevice) {
    ShareScene s;
    ShareScreenScript& script = AddScript(s.engine);
    EXPECT_EQ(ShareScreenScript::instance, &script);
    ShareScreenScript& later = AddScript(s.engine);
    EXPECT_EQ(ShareScreenScript::instance, &script) << "a later one leaves the live instance in place";

    script.ButtonShare();
    // The second click arrives while the first share is still under way and must be dropped.
    // Otherwise there would be two pictures and two share events below.
    script.ButtonShare();
    EXPECT_TRUE(script.isProcessing);
    s.Frame();
    EXPECT_FALSE(script.isProcessing);
    EXPECT_FALSE(later.isProcessing);

    // With no best stored the message says 1, where the play field and the game-over screen read 10.
    EXPECT_FALSE(Prefs::HasKey(StoredKeys::kHighScore));
    EXPECT_EQ(script.message, kMessageWithNoBest);
    ASSERT_EQ(s.Pictures(), std::vector<std::string>{"2024-03-05-070809.png"});
    const PngHeader png = PngHeader::Read(s.dir.path / s.Pictures()[0]);
    EXPECT_EQ(png.width, unsigned(ShareScene::kWidth));
    EXPECT_EQ(png.height, unsigned(ShareScene::kHeight));
    EXPECT_EQ(png.bitDepth, 8u);
    EXPECT_EQ(png.colourType, 2u) << "three 8-bit channels, no alpha";

    // Off the phone the desktop's stand-in takes the share: the message on its clipboard, the
    // picture where the notice says.
    ASSERT_EQ(s.shares.events.size(), 1u);
    EXPECT_EQ(s.shares.Field(0, "via"), "\"sheet\"");
    const std::filesystem::path picture = s.dir.path / "2024-03-05-070809.png";
    EXPECT_EQ(s.shares.Field(0, "file"), TraceEvent::Quote(picture.string()));
    ASSERT_EQ(s.sheet.Shared().size(), 1u);
    EXPECT_EQ(s.sheet.Shared()[0].Files(), std::vector<std::string>{picture.string()});
    EXPECT_EQ(s.sheet.Clipboard(), kMessageWithNoBest);
    ASSERT_NE(Notice::Current(), nullptr);
    EXPECT_EQ(Notice::Current()->Text(),
              "Picture saved to " + picture.string() + "\nThe message is on the clipboard");
}

TEST(ShareScreenScript, OnTheDeviceStartsOneSendIntentWithTheFileTheMessageAndItsType) {
    ShareScene s;
    RecordingBridge bridge;
    // The bridge is global and this one lives on the test's stack, so it is taken out again right
    // after the frame, before it can go out of scope.
    AndroidBridge::Use(&bridge);
    Prefs::SetInt(StoredKeys::kHighScore, 370);
    ShareScreenScript& script = AddScript(s.engine);
    script.ButtonShare();
    s.Frame();
    AndroidBridge::Use(nullptr);

    const std::string file = (s.dir.path / "2024-03-05-070809.png").string();
    // The order is part of the check. The intent is created first and becomes #1, the parsed file
    // address is #2 and the current activity is #3. Everything is put on #1 before #3 starts it.
    const std::vector<std::string> expected{
        "new android.content.Intent",
        "#1.setAction android.content.Intent.ACTION_SEND",
        "android.net.Uri.parse file://" + file,
        "#1.putExtra android.content.Intent.EXTRA_STREAM #2",
        "#1.putExtra android.content.Intent.EXTRA_TEXT " + script.message,
        "#1.putExtra android.content.Intent.EXTRA_SUBJECT SUBJECT",
        "#1.setType image/jpeg",
        "static org.corvella.engine.PlayerActivity.currentActivity",
        "#3.startActivity #1",
    };
    EXPECT_EQ(bridge.calls, expected);
    EXPECT_NE(script.message.find("\nMy Best Score is 370\n"), std::string::npos);
    EXPECT_EQ(s.shares.Field(0, "via"), "\"intent\"");
}

TEST(ShareScreenScript, AFailedWriteReleasesTheShareAndSaysSoOnceOnScreenAndOnStderr) {
    ShareScene s;
    // The data folder is a file: nothing can be written into it, whoever runs the test.
    std::filesystem::remove_all(s.dir.path);
    // With a plain file at the folder's path, even a user who may write anywhere fails to create a
    // picture inside it.
    std::ofstream(s.dir.path) << "not a folder";
    ShareScreenScript& script = AddScript(s.engine);

    testing::internal::CaptureStderr();
    script.ButtonShare();
    s.Frame();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(script.isProcessing);
    // Counting line breaks checks that the failure is reported exactly once, not once for each
    // step that could not go on.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("screenshot"), std::string::npos) << err;
    const Notice* notice = Notice::Current();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Text(), ShareMessage::kFailureLine);
    // A failed screenshot must stop the share before the hand-over, so no share event may appear.
    EXPECT_TRUE(s.shares.events.empty());

    // The second attempt fails in the same way. Its output is captured only to keep the expected
    // complaint out of the test log.
    testing::internal::CaptureStderr();
    script.ButtonShare();  // a later click tries again
    // That the flag is set again proves the failed share had let go of it. A flag left standing
    // would have made this click do nothing.
    EXPECT_TRUE(script.isProcessing);
    s.Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(script.isProcessing);
    std::filesystem::remove(s.dir.path);
}

TEST(ShareScreenScript, AShareCutShortByDeactivationDoesNotBlockTheNextOne) {
    ShareScene s;
    ShareScreenScript& script = AddScript(s.engine);
    script.ButtonShare();
    // The object is switched off between the click and the frame that would have done the work. No
    // picture may be written, and isProcessing must still be cleared, or every later click would
    // be ignored.
    script.gameObject->SetActive(false);
    s.Frame();
    EXPECT_FALSE(script.isProcessing);
    EXPECT_TRUE(s.Pictures().empty());

    script.gameObject->SetActive(true);
    script.ButtonShare();
    s.Frame();
    // Exactly one picture shows that the interrupted share did not resume alongside the new one.
    EXPECT_EQ(s.Pictures().size(), 1u);
}
