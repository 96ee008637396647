// Sharing from the real game-over screen: its share button writes a screenshot of the screen
// as drawn, with the five-line message.
#include <gtest/gtest.h>

#include <memory>

#include "../content/GameSceneFixture.h"
#include "ShareTestScene.h"
#include "platform/TraceEvents.h"
#include "platform/input/InputSystem.h"
#include "platform/share/ScreenshotFile.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/video/Video.h"
#include "screens/GameOver.h"
#include "screens/ScreenKinds.h"
#include "services/ShareScreenScript.h"

namespace {
class ShareInPlay : public gamescene::GameScene {
protected:
    void SetUp() override {
        VideoConfig config;
        config.headless = true;
        std::string error;
        auto video = CreateVideo(config, &error);
        ASSERT_NE(video, nullptr) << error;
        // Video is added before the base SetUp so that the scene is set up with something to draw
        // on. It runs headless, so no display is needed to take the screenshot.
        engine.AddSystem(std::move(video));
        input = &InputSystem::Of(engine);
        GameScene::SetUp();
        // Keep the game's files in a folder of the test's own, as a player's device does.
        diskStore.SetInt(StoredKeys::kTut, 1);
        // The store is swapped after the base SetUp, so it is this one that the game reads and
        // writes from here on. The tutorial value is written first, so the game finds it there at
        // once.
        engine.SetStore(&diskStore);
        ScreenshotFile::SetLocalTimeSource([] { return service_test::LocalTime(2024, 3, 5, 21, 0, 7); });
    }
    // The time source outlives the fixture, so it is cleared here. Otherwise later tests would
    // keep the fixed time.
    void TearDown() override { ScreenshotFile::SetLocalTimeSource(nullptr); }

    void Click(const char* name) { service_test::Click(engine, *input, name); }

    service_test::TempFolder dir;
    // The store is built from the folder's path, so the folder must be declared first. Destruction
    // runs the other way: the store goes before its folder is removed.
    KeyValueStore diskStore{dir.path};
    InputSystem* input = nullptr;
};
}  // namespace

TEST_F(ShareInPlay, TheGameOverShareButtonWritesTheScreenWithTheBestAsStoredNotAsShown) {
    StartGame();
    Frames(2);
    EventManager::GetInstance()->CallGameOver();  // a game lost on level 1
    Run(3.0);                                     // the hand-over and the count-up
    GameObject* screen = GameManager::instance->GetUIScreen(ScreenNames::kGameOverScreen);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(GameManager::instance->lastScreen, screen);
    EXPECT_EQ(screen->GetComponent<GameOver>()->highScoreTxt->GetText(), "10");

    // Click runs two frames, one for the press and one for the release, and the share is over by
    // the end of them.
    Click(ButtonNames::kShare);
    ASSERT_NE(ShareScreenScript::instance, nullptr);
    EXPECT_FALSE(ShareScreenScript::instance->isProcessing);
    const std::string message = ShareScreenScript::instance->message;
    // The inner find gives the first line break and the outer one the second, so the text is cut
    // to its first two lines. The message says 1 although the screen shows 10, because nothing has
    // been stored as the best.
    EXPECT_EQ(message.substr(0, message.find('\n', message.find('\n') + 1)),
              "Corvella.. It is an Amazing game\nMy Best Score is 1");

    const std::filesystem::path file = dir.path / "2024-03-05-210007.png";
    const auto png = service_test::PngHeader::Read(file);
    EXPECT_EQ(png.width, 540u);
    EXPECT_EQ(png.height, 960u);
    EXPECT_EQ(trace.Last(TraceEvents::kShare, "via"), "\"sheet\"");
    EXPECT_EQ(trace.Last(TraceEvents::kShare, "file"), TraceEvent::Quote(file.string()));
}
