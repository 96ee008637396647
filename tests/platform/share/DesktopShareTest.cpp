/*
 * Tests sharing on the desktop: finding the pictures folder in the text of a user-dirs file, then
 * handing over a request's picture and text. The parsing test only compares strings, while the
 * hand-over tests use scratch folders and read the results back from disk. HandOver takes the
 * clipboard as a callback, so a lambda can play one that accepts or refuses. Its work is judged by
 * the returned bool and error text, the outcome's picture path and the notice.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/Engine.h"
#include "platform/share/DesktopShare.h"
#include "platform/share/PicturesFolder.h"
#include "platform/share/ShareRequest.h"
#include "platform/ui/Notice.h"

namespace {
// A scratch folder that lives as long as the object. Two in one test need different names, since
// the second constructor would otherwise wipe the first one's files.
struct Folder {
    std::filesystem::path path;
    explicit Folder(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("corvella-desktopshare-" + name + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()))) {
        // Leftovers of an aborted run would occupy names and change which one the copy gets.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        // The error_code overload reports file system errors without throwing; an exception
        // leaving a destructor would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
}  // namespace

TEST(PicturesFolder, ReadsTheDesktopsUserDirsAsItWritesThem) {
    const std::filesystem::path home = "/home/ana";
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ana/Pictures"},
        {"# written by xdg-user-dirs-update\n  XDG_PICTURES_DIR=\"/srv/photos/\"  \r\n", "/srv/photos/"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_PICTURES_DIR=\"$HOME/Fotos\"\n", "/home/ana/Fotos"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", ""},  // the home folder itself: there is none
        {"XDG_PICTURES_DIR=\"$HOME\"\n", ""},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},    // relative: not a folder the desktop names
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},  // unquoted is not the file's form
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Path equality goes element by element, so the trailing slash of /srv/photos/ counts and
        // must survive parsing. An empty path stands for no folder.
        EXPECT_EQ(PicturesFolder::FromUserDirs(c.text, home), std::filesystem::path(c.expected)) << c.text;
    }
}

TEST(DesktopShare, CopiesThePictureToThePicturesFolderPutsTheTextOnTheClipboardAndSaysWhere) {
    Engine engine;  // the notice needs a scene
    Folder data("data"), pictures("pictures");
    const std::filesystem::path file = data.path / "2026-12-24-101500.png";
    std::ofstream(file) << "png";
    ShareRequest request;
    request.SetTitle("Corvella").SetText("five\nlines").AddFile(file.string());

    std::string clipboard;
    DesktopShare::Outcome outcome;
    std::string error;
    ASSERT_TRUE(DesktopShare::HandOver(
        request, pictures.path, [&](const std::string& t) { return clipboard = t, true; }, &outcome, &error))
        << error;
    EXPECT_EQ(outcome.picture, pictures.path / file.filename());
    EXPECT_TRUE(std::filesystem::exists(pictures.path / file.filename()));
    EXPECT_TRUE(std::filesystem::exists(file)) << "the data folder keeps its own file";
    EXPECT_EQ(clipboard, "five\nlines");
    ASSERT_NE(Notice::Current(), nullptr);
    EXPECT_EQ(Notice::Current()->Text(),
              "Picture saved to " + outcome.picture.string() + "\nThe message is on the clipboard");

    // No pictures folder: the picture stays where it is. A clipboard that refuses is said.
    ASSERT_FALSE(DesktopShare::HandOver(
        request, {}, [](const std::string&) { return false; }, &outcome, &error));
    EXPECT_EQ(outcome.picture, file);
    EXPECT_EQ(error, "the message could not be put on the clipboard");
    EXPECT_EQ(Notice::Current()->Text(), "Picture saved to " + file.string());

    // A pictures folder that cannot take the copy: the notice points at the file that exists.
    std::filesystem::remove_all(pictures.path);
    // A regular file now sits at the folder's path while the clipboard accepts, so the failure
    // below comes from the copy alone.
    std::ofstream(pictures.path) << "not a folder";
    ASSERT_FALSE(DesktopShare::HandOver(
        request, pictures.path, [](const std::string&) { return true; }, &outcome, &error));
    EXPECT_EQ(outcome.picture, file);
    EXPECT_NE(error.find("could not be copied"), std::string::npos) << error;
}

TEST(DesktopShare, TheCopyNeverReplacesOrWritesThroughWhatThePicturesFolderHolds) {
    Engine engine;  // the notice needs a scene
    Folder data("linkdata"), pictures("linkpictures"), elsewhere("linkelsewhere");
    const std::filesystem::path file = data.path / "2026-12-24-101500.png";
    std::ofstream(file) << "png";
    // A link under the picture's name to someone's file, and an earlier picture of the same
    // second under the next name.
    const std::filesystem::path target = elsewhere.path / "precious.txt";
    std::ofstream(target) << "precious";
    std::filesystem::create_symlink(target, pictures.path / file.filename());
    std::ofstream(pictures.path / "2026-12-24-101500-2.png") << "earlier";
    ShareRequest request;
    request.AddFile(file.string());
    DesktopShare::Outcome outcome;
    std::string error;
    // The request carries no text, so success doesn't depend on a clipboard and null will do.
    ASSERT_TRUE(DesktopShare::HandOver(request, pictures.path, nullptr, &outcome, &error)) << error;
    // The link holds the plain name and the earlier picture holds -2, so the copy lands on -3.
    EXPECT_EQ(outcome.picture, pictures.path / "2026-12-24-101500-3.png");
    std::string text;
    std::getline(std::ifstream(outcome.picture), text);
    EXPECT_EQ(text, "png");
    // A file that fails to open leaves text as it was; neighbouring checks expect different
    // contents, so a stale value can't pass.
    std::getline(std::ifstream(target), text);
    EXPECT_EQ(text, "precious");
    // The target's text alone would not show this: replacing the link would leave the target
    // intact too.
    EXPECT_TRUE(std::filesystem::is_symlink(pictures.path / file.filename()));
    std::getline(std::ifstream(pictures.path / "2026-12-24-101500-2.png"), text);
    EXPECT_EQ(text, "earlier");
}
