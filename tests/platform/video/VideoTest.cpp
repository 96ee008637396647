/*
 * Tests video from creation to the finished picture, mostly headless so that no display is needed.
 * The picture tests hand the video system to an engine, build a scene, run frames and then read
 * pixels back, either from a saved PNG or straight from CaptureRgb. Others check the errors given
 * for a bad size, a missing display or a missing folder, the size that Screen reports, and the
 * arithmetic of the letterbox. Screenshots go to one folder that the tests of a process share.
 */
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "SampleScene.h"
#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"
#include "platform/video/Letterbox.h"
#include "platform/video/Video.h"

namespace {
// One folder per test process, removed at exit, so that runs by other users or at the same
// time never meet in it.
struct OutputFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("corvella-video-test-" + std::to_string(::getpid()));
    OutputFolder() { std::filesystem::create_directories(path); }
    // Uses the overload that reports through an error code, because an exception leaving a
    // destructor would end the process. A folder that cannot be removed is simply left.
    ~OutputFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The folder is made on the first call and removed when statics are destroyed at normal exit, so a
// run that saves nothing creates nothing.
const std::filesystem::path& OutputDir() {
    static const OutputFolder folder;
    return folder.path;
}

// Rows are packed from the top with three bytes per pixel. In a picture 540 wide, the point (30,
// 600) starts at byte (600 * 540 + 30) * 3 = 972090. Each channel may be off by 2.
void ExpectPixel(const std::vector<unsigned char>& rgb, int w, int x, int y, const int (&c)[3]) {
    const unsigned char* p =
        &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3];
    EXPECT_NEAR(p[0], c[0], 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], c[1], 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], c[2], 2) << "at " << x << "," << y;
}
}  // namespace

TEST(Video, HeadlessScreenshotOfTheSampleSceneIsAPngOfTheWindowSize) {
    Engine engine;
    std::string error;
    std::unique_ptr<VideoSystem> made = CreateVideo({.headless = true}, &error);
    ASSERT_TRUE(made) << error;
    // The engine owns the video system from here on, so this pointer is good only while the engine
    // lives.
    VideoSystem* video = &engine.AddSystem(std::move(made));
    SampleScene::Build(engine.CurrentScene());
    for (int i = 0; i < 8; ++i) engine.Frame(1.0 / 60);  // the particles fly out a little

    const std::filesystem::path file = OutputDir() / "sample.png";
    // A file left under the same name must not pass for the new screenshot. Removing one that does
    // not exist is no error.
    std::filesystem::remove(file);
    ASSERT_TRUE(video->SaveScreenshot(file, &error)) << error;

    int w = 0, h = 0, channels = 0;
    // The last argument asks for three channels in the decoded data, while channels receives the
    // number in the file itself; the check for 3 below therefore shows that the PNG has no alpha.
    unsigned char* decoded = stbi_load(file.string().c_str(), &w, &h, &channels, 3);
    ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_EQ(channels, 3);
    std::vector<unsigned char> png(decoded,
                                   decoded + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    stbi_image_free(decoded);

    // The file holds what the picture shows: background, paddle and play button where placed.
    ExpectPixel(png, w, 30, 600, SampleScene::kBackground);
    // The paddle lies at y = -4 and a world unit is 96 pixels here, so its row is 480 + 384 = 864.
    // The point is 60 pixels left of the centre, inside the half width of 0.9 * 96 = 86.4.
    ExpectPixel(png, w, 270 - 60, 960 / 2 + 4 * 96, SampleScene::kPaddle);
    // The canvas is drawn at half size, so the button's offset of 560 is 280 pixels. The point 110
    // pixels right of the centre is 220 canvas units: past the caption's box, which ends at 30 +
    // 180 = 210, but inside the button's half width of 260.
    ExpectPixel(png, w, 270 + 110, 960 - 280 - 20,
                SampleScene::kPlayButton);  // bottom-anchored: above 280 px
    std::vector<unsigned char> rgb;
    int cw = 0, ch = 0;
    // No frame runs between the screenshot and this capture, so nothing has moved and the two must
    // match byte for byte.
    ASSERT_TRUE(video->CaptureRgb(rgb, cw, ch));
    EXPECT_EQ(cw, 540);
    EXPECT_EQ(ch, 960);
    EXPECT_EQ(rgb, png);
}

// A plain one-line label is laid out in place (its storage kept as the count changes); it must
// draw what the general layout, taken for rich text, draws for the same words.
TEST(Video, APlainLabelDrawsAsTheGeneralLayoutDoesAsItsTextChanges) {
    Engine engine;
    std::string error;
    std::unique_ptr<VideoSystem> made = CreateVideo({.headless = true}, &error);
    ASSERT_TRUE(made) << error;
    VideoSystem* video = &engine.AddSystem(std::move(made));
    Scene& scene = engine.CurrentScene();
    GameObject& camera = scene.CreateObject("Main Camera");
    camera.SetPosition({0.0f, 0.0f, -10.0f});
    camera.AddComponent<Camera>();
    auto* label = scene.CreateObject("Count").AddComponent<TextMesh>();
    label->characterSize = 1.2f;
    label->color = Color{1.0f, 0.9f, 0.2f, 1.0f};
    engine.Frame(1.0 / 60);

    std::vector<unsigned char> empty, rich, plain;
    int w = 0, h = 0;
    ASSERT_TRUE(video->CaptureRgb(empty, w, h));
    struct Case {
        const char* text;
        TextAnchor alignment;
        bool bold;
    };
    // One label goes through these in turn, so its text gets both shorter and longer: "224", then
    // "8", then "1 024  x" with a double space. None holds a tag, so reading the text as rich
    // changes no words.
    const Case cases[] = {
        {"224", TextAnchor::MiddleCenter, false},          {"8", TextAnchor::MiddleCenter, true},
        {"1 024  x", TextAnchor::MiddleLeft, false},       {"17", TextAnchor::MiddleRight, true},
        {"Level 30 best", TextAnchor::UpperCenter, false}, {"9", TextAnchor::LowerRight, false},
    };
    for (const Case& c : cases) {
        label->SetText(c.text);
        label->alignment = c.alignment;
        label->bold = c.bold;
        // Only richText differs between the two captures, so a difference in the pictures can come
        // only from the layout.
        label->richText = true;
        ASSERT_TRUE(video->CaptureRgb(rich, w, h));
        label->richText = false;
        ASSERT_TRUE(video->CaptureRgb(plain, w, h));
        EXPECT_NE(rich, empty) << c.text;  // the label is drawn
        EXPECT_EQ(plain, rich) << c.text;
    }
}

TEST(Video, ScreenSizeFollowsTheVideoAndFallsBackWithoutOne) {
    {
        // Screen is asked without naming an engine, so this one is confined to a block and gone
        // before the engine with a video is made.
        Engine engine;
        EXPECT_EQ(Screen::width(), 540);
        EXPECT_EQ(Screen::height(), 960);
    }
    Engine engine;
    std::string error;
    engine.AddSystem(CreateVideo({.headless = true, .width = 720, .height = 1280}, &error));
    EXPECT_EQ(Screen::width(), 720);
    EXPECT_EQ(Screen::height(), 1280);
}

TEST(Video, UnusableSizeOrMissingDisplaySaysWhatToDo) {
    std::string error;
    EXPECT_EQ(CreateVideo({.headless = true, .width = 0, .height = 960}, &error), nullptr);
    EXPECT_NE(error.find("--window"), std::string::npos) << error;

    // No display: a driver that cannot start, or none named and no X11 or Wayland display
    // (where SDL would quietly fall back to an invisible window).
    struct Saved {
        // The flag is kept beside the value so that a variable set to an empty string is put back
        // as empty and not unset.
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? v : "", v != nullptr});
    }
    setenv("SDL_VIDEODRIVER", "corvella-no-display", 1);
    // Cleared so that the search below cannot find a word left by the previous failure.
    error.clear();
    EXPECT_EQ(CreateVideo({.headless = false}, &error), nullptr);
    EXPECT_NE(error.find("display"), std::string::npos) << error;
    // Removes the driver name set above as well, which makes this the case where none is named.
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
    error.clear();
    EXPECT_EQ(CreateVideo({.headless = false}, &error), nullptr);
    EXPECT_NE(error.find("display"), std::string::npos) << error;
    // Later tests in this process need the old values. The checks above are EXPECT and not ASSERT,
    // so a failed one does not return before this loop.
    for (const Saved& s : saved) {
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
}

TEST(Video, ScreenshotToAMissingFolderFailsAndSaysWhy) {
    Engine engine;
    std::string error;
    VideoSystem& video = engine.AddSystem(CreateVideo({.headless = true, .width = 64, .height = 64}, &error));
    // OutputDir creates only the outer folder, so the parent of this file is missing.
    const std::filesystem::path file = OutputDir() / "no-such-folder" / "shot.png";
    EXPECT_FALSE(video.SaveScreenshot(file, &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(Video, ResizedWindowLetterboxesThePictureAndMapsPointsBack) {
    struct Case {
        int outW, outH;
        float scale, offsetX, offsetY;
    };
    // The expected scale is the smaller of the two ratios, and the offsets are half of what is
    // left over. For 270x240 the ratios are 0.5 and 0.25; at 0.25 the picture is 135 wide, which
    // leaves (270 - 135) / 2 = 67.5 on either side.
    const Case cases[] = {
        {540, 960, 1.0f, 0.0f, 0.0f},     // as opened
        {1080, 1920, 2.0f, 0.0f, 0.0f},   // high-density display: twice the pixels
        {1000, 960, 1.0f, 230.0f, 0.0f},  // wider: bars left and right
        {540, 1200, 1.0f, 0.0f, 120.0f},  // taller: bars above and below
        {270, 240, 0.25f, 67.5f, 0.0f},   // smaller than the picture
    };
    for (const Case& c : cases) {
        const OutputTransform t = OutputTransform::Letterbox(c.outW, c.outH, 540, 960);
        EXPECT_FLOAT_EQ(t.scale, c.scale) << c.outW << "x" << c.outH;
        EXPECT_FLOAT_EQ(t.offsetX, c.offsetX) << c.outW << "x" << c.outH;
        EXPECT_FLOAT_EQ(t.offsetY, c.offsetY) << c.outW << "x" << c.outH;
        // The picture's corners land on the output and come back.
        EXPECT_NEAR(t.PictureX(540 * t.scale + t.offsetX), 540.0f, 1e-3f);
        EXPECT_NEAR(t.PictureY(t.offsetY), 0.0f, 1e-3f);
    }
}
