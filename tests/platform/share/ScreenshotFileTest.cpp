/*
 * Tests how screenshots are named, saved and linked to. The naming and link tests compare strings,
 * while the saving tests call the static Save, which returns the written path, or an empty string
 * with the reason in its error argument. Save takes no engine or folder, so those tests set up the
 * surroundings it finds.
 */
#include <gtest/gtest.h>

#include "../../services/ShareTestScene.h"
#include "platform/share/ScreenshotFile.h"

using service_test::LocalTime;
using service_test::ShareScene;

TEST(ScreenshotFile, NamesFilesByTheLocalDateAndTimeWithTwoDigitFields) {
    const struct {
        std::tm when;
        const char* name;
    } cases[] = {
        {LocalTime(2024, 3, 5, 7, 8, 9), "2024-03-05-070809.png"},
        {LocalTime(1999, 12, 31, 23, 59, 59), "1999-12-31-235959.png"},
        {LocalTime(2030, 1, 1, 0, 0, 0), "2030-01-01-000000.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenshotFile::NameFor(c.when), c.name);
}

TEST(ScreenshotFile, SavesInTheSameSecondKeepEveryPictureAndLeaveNoTemporaryBehind) {
    ShareScene s;
    // Pins the clock so that all three saves share one second. tm_year counts from 1900 and tm_mon
    // from 0, so 126, 0 and 2 give 2026-01-02.
    ScreenshotFile::SetLocalTimeSource([] {
        std::tm t{};
        t.tm_year = 126;
        t.tm_mday = 2;
        return t;
    });
    std::string error;
    const std::string first = ScreenshotFile::Save(&error);
    ASSERT_FALSE(first.empty()) << error;
    const std::string second = ScreenshotFile::Save(&error);
    const std::string third = ScreenshotFile::Save(&error);
    ScreenshotFile::SetLocalTimeSource({});
    EXPECT_EQ(std::filesystem::path(first).filename(), "2026-01-02-000000.png");
    EXPECT_EQ(std::filesystem::path(second).filename(), "2026-01-02-000000-2.png");
    EXPECT_EQ(std::filesystem::path(third).filename(), "2026-01-02-000000-3.png");
    // The headers are read after the third save, so a later save that damaged an earlier picture's
    // header would show.
    for (const std::string& file : {first, second, third})
        EXPECT_EQ(service_test::PngHeader::Read(file).width, unsigned(ShareScene::kWidth)) << file;
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(s.dir.path)) ++files;
    EXPECT_EQ(files, 3) << "the pictures and nothing else";
}

TEST(ScreenshotFile, SaysWhyWhenThereIsNoDataFolderOrNoPicture) {
    Engine engine;
    std::string error;
    EXPECT_TRUE(ScreenshotFile::Save(&error).empty());
    EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;

    service_test::TempFolder dir;
    KeyValueStore store(dir.path);
    // With a store there is a data folder, so Save now fails for want of a picture instead.
    engine.SetStore(&store);
    EXPECT_TRUE(ScreenshotFile::Save(&error).empty());
    EXPECT_NE(error.find("no picture"), std::string::npos) << error;
}

TEST(ScreenshotFile, FileLinksEncodeEveryCharacterThatCouldChangeWhatTheyOpen) {
    EXPECT_EQ(ScreenshotFile::FileUrl("/home/pat/.local/share/corvella/2024-03-05-070809.png"),
              "file:///home/pat/.local/share/corvella/2024-03-05-070809.png");
    // A bare # would start a fragment and a bare ? a query, cutting the path short; % becomes %25
    // so that it isn't read as an escape.
    EXPECT_EQ(ScreenshotFile::FileUrl("/tmp/a b#c?d%e"), "file:///tmp/a%20b%23c%3Fd%25e");
}
