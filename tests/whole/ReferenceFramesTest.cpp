// Whole frames of the game held to a few committed reference pictures, to a tolerance: the
// menu, the pause dialog over a level, a late level, and text at two sizes. A change to the
// game's looks that is meant fails here until the frames are written anew:
// CORVELLA_WRITE_FRAMES=1 ctest -R ReferenceFrames writes them into tests/whole/frames/, to
// be looked at before they are committed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../platform/render/PictureCompare.h"
#include "WholeGameRun.h"
#include "platform/render/Painter.h"
#include "platform/render/TextLayout.h"
#include "platform/video/Letterbox.h"
#include "platform/video/Png.h"

namespace {
// The path hangs off the source folder given at build time, so frames are read from and written to
// the source tree whatever directory the test is started in.
const std::filesystem::path kFrames =
    std::filesystem::path(CORVELLA_SOURCE_DIR) / "tests" / "whole" / "frames";

// Exactly "1" turns writing on; an unset variable, an empty one, "0" or "true" all leave the tests
// comparing.
bool Writing() {
    const char* w = std::getenv("CORVELLA_WRITE_FRAMES");
    return w != nullptr && std::string(w) == "1";
}

struct Picture {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB
};

// A file that cannot be read or decoded gives a Picture with no pixels, which is how
// ExpectLikeReference recognises a failed load. The last argument of stbi_load asks for three
// bytes a pixel whatever the file holds, so the indexing below by 3 * i holds for grey or alpha
// pictures too.
Picture Load(const std::filesystem::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* rgb = stbi_load(file.string().c_str(), &p.w, &p.h, &channels, 3);
    if (rgb == nullptr) return {};
    p.pixels.resize(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h));
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        // The bytes 24, 40, 56 become 0x182838.
        p.pixels[i] =
            (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    }
    stbi_image_free(rgb);
    return p;
}

/// Holds the picture in `drawn` to the reference of that name (or writes it as the reference).
void ExpectLikeReference(const std::filesystem::path& drawn, const std::string& name) {
    const std::filesystem::path reference = kFrames / (name + ".png");
    // In this mode nothing is compared: the drawn file replaces the reference.
    if (Writing()) {
        std::filesystem::create_directories(kFrames);
        std::filesystem::copy_file(drawn, reference, std::filesystem::copy_options::overwrite_existing);
        return;
    }
    const Picture want = Load(reference);
    const Picture got = Load(drawn);
    // A failed ASSERT returns from this helper alone, so a caller's loop still goes on to its next
    // picture.
    ASSERT_FALSE(want.pixels.empty()) << "no reference frame " << reference;
    ASSERT_FALSE(got.pixels.empty()) << "no picture drawn for " << name;
    // Width and height are held separately because equal pixel counts are not enough: 360x200 and
    // 200x360 both have 72000 pixels, but their rows would not line up.
    ASSERT_EQ(got.w, want.w) << name;
    ASSERT_EQ(got.h, want.h) << name;
    const PictureDifference d = Compare(got.pixels, want.pixels);
    EXPECT_TRUE(d.Within(0.01, 2.0))
        << name << ": " << d << " (the picture drawn: " << drawn
        << "; if the game's looks changed on purpose, write the frames anew with "
           "CORVELLA_WRITE_FRAMES=1 and look at them)";
}
}  // namespace

TEST(ReferenceFrames, TheMenuAPausedLevelAndALateLevelLookAsTheirReferences) {
    wholegame::TempFolder folder("frames");
    const std::filesystem::path data = folder.path / "data";
    std::filesystem::create_directories(data);
    const auto shot = [&](const char* name) { return (folder.path / (std::string(name) + ".png")).string(); };
    // One run takes all three pictures, so the order matters: the menu before Play is clicked, the
    // late level after autoplay has reached level 25 and 120 more frames have passed, and the
    // pause dialog last, over that same level.
    const std::string script = "screenshot " + shot("menu") +
                               "\n"
                               "click OnPlayButtonClicked\n"
                               "autoplay on\n"
                               "until level level=25 within 300\n"
                               "frames 120\n"
                               "screenshot " +
                               shot("late-level") +
                               "\n"
                               "click Pause\n"
                               "frames 30\n"
                               "screenshot " +
                               shot("pause") +
                               "\n"
                               "quit\n";
    RunOptions options;
    options.headless = true;
    // A fixed seed, so that chance in the game does not change from run to run what the pictures
    // show.
    options.seed = 3;
    const wholegame::Run run = wholegame::RunGame(folder.path, data, script, options);
    // Checked before any picture is used, so a failed run cannot overwrite the references in
    // writing mode.
    ASSERT_EQ(run.status, 0) << run.Err();
    for (const char* name : {"menu", "late-level", "pause"}) ExpectLikeReference(shot(name), name);
}

// Text at a small and a large size, plain, bold and outlined, drawn by the painter alone.
TEST(ReferenceFrames, TextAtTwoSizesLooksAsItsReference) {
    constexpr int kW = 360, kH = 200;
    // The renderer draws into this surface's memory, so no window is needed. One null check serves
    // both calls, since SDL makes no software renderer for a null surface.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        // The painter works on the renderer, so this block ends its life before the renderer is
        // destroyed.
        Painter painter(renderer);
        ASSERT_TRUE(painter.Texts().Available());
        painter.BeginFrame(OutputTransform::Letterbox(kW, kH, kW, kH), kW, kH);
        painter.Clear(Color::Rgb8(24, 40, 56));
        struct Line {
            const char* text;
            int px;
            bool bold;
            int outline;
            float y;
        };
        // The bytes \xc2\xb7 are a middle dot in UTF-8, which puts a character beyond ASCII into
        // the picture.
        for (const Line& l : {Line{"Level 12 \xc2\xb7 best 80", 18, false, 0, 10},
                              Line{"Tap to play again", 18, true, 0, 40}, Line{"318", 72, true, 4, 70}}) {
            const std::vector<TextSpan> spans{{l.text, l.bold, Color::Rgb8(255, 224, 102)}};
            // Layout and drawing are given the same l.px; they have to agree for the glyphs to fit
            // the places laid out for them.
            const TextBlock block = TextLayout::LayOut(spans, l.px, 0.0f, 1.0f, 0.0f, 0.0f, painter.Texts());
            painter.DrawText(block, l.px, {12, l.y}, 1.0f, 1.0f, 0.0f, {0, 0}, l.outline,
                             Color::Rgb8(0, 0, 0));
        }
        painter.EndFrame();
    }
    // SDL may hold draw commands back in a batch; this carries them out before the pixels are
    // read.
    SDL_RenderFlush(renderer);
    // Rows are packed without padding, 360 * 3 = 1080 bytes each, because EncodeRgb is told only
    // the width and height and no row length.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kW) * kH * 3);
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), kW * 3), 0);
    // The pixels are already copied into rgb. The renderer goes first because it draws on the
    // surface.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    std::string png;
    ASSERT_TRUE(Png::EncodeRgb(rgb.data(), kW, kH, png));
    wholegame::TempFolder folder("text");
    const std::filesystem::path drawn = folder.path / "text.png";
    // Going through a PNG file lets the drawn text be loaded by the same code as its reference, or
    // copied as the new one.
    ASSERT_TRUE(SafeFile::WriteAtomically(drawn, png, nullptr));
    ExpectLikeReference(drawn, "text");
}
