/*
 * Shares three times through one ShareScreenShot and checks what each share hands to the sheet.
 * The component makes its request when it first starts and keeps using it, so files pile up from
 * share to share while the text is replaced. Every round stores a new best, clicks twice and runs
 * one frame to complete the share.
 */
#include <gtest/gtest.h>

#include "ShareTestScene.h"
#include "audio/SoundManager.h"
#include "core/Prefs.h"
#include "core/StoredKeys.h"
#include "screens/GameManager.h"
#include "services/ServiceConfig.h"
#include "services/ShareScreenShot.h"

using service_test::ShareScene;

namespace {
std::string Message(int best) {
    return "Pellavor.. It is an Amazing game\nMy Best Score is " + std::to_string(best) +
           "\nCan you Beat my score??\nGet Pellavor here: \n" + ServiceConfig::kShareSheetStoreUrl;
}
}  // namespace

TEST(ShareScreenShot, TheNthShareHandsOverTheFilesOfAllNSharesWithTheTitleAndTheLatestMessage) {
    ShareScene s;
    service_test::TraceLog sfx{"sfx"};
    // The click goes through the screen manager to the sound manager; neither needs to run.
    GameObject& managers = s.engine.CurrentScene().CreateObject("Managers");
    // The object is switched off before its components are added, so they exist for the click to
    // find but are not started.
    managers.SetActive(false);
    managers.AddComponent<SoundManager>();
    managers.AddComponent<GameManager>();
    auto& shot = *s.engine.CurrentScene().CreateObject("ShareScreenShot").AddComponent<ShareScreenShot>();
    s.Frame();
    ASSERT_NE(shot.Request(), nullptr) << "the request is made when the component first starts";

    for (int n = 1; n <= 3; ++n) {
        Prefs::SetInt(StoredKeys::kHighScore, 100 * n);
        // Files are named by the time to the second, so each round moves the clock on. The names
        // end in 11, 12 and 13, and no picture overwrites an earlier one.
        s.now.tm_sec = 10 + n;
        shot.ShareScreen();
        shot.ShareScreen();  // ignored: the first share still runs
        s.Frame();
        EXPECT_FALSE(shot.isProcessing);
        ASSERT_EQ(s.sheet.Shared().size(), static_cast<std::size_t>(n));
        const ShareRequest& handed = s.sheet.Shared().back();
        EXPECT_EQ(handed.Title(), "Pellavor");
        EXPECT_EQ(handed.Text(), Message(100 * n));
        ASSERT_EQ(handed.Files().size(), static_cast<std::size_t>(n));
        EXPECT_EQ(handed.Files().back(),
                  (s.dir.path / ("2024-03-05-0708" + std::to_string(10 + n) + ".png")).string());
        EXPECT_EQ(s.shares.Field(static_cast<std::size_t>(n - 1), "via"), "\"sheet\"");
    }
    EXPECT_EQ(s.Pictures().size(), 3u);
    // Three rounds of two clicks make six sounds, so the sound is played even for a click whose
    // share is ignored.
    EXPECT_EQ(sfx.events.size(), 6u) << "every click plays the click sound";
    EXPECT_EQ(sfx.Field(0, "clip"), "\"tick\"");
}
