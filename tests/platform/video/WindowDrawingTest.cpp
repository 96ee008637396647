#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../ScopedVariable.h"
#include "../render/PictureCompare.h"
#include "ChildRun.h"
#include "Process.h"
#include "SampleScene.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Painter.h"
#include "platform/render/TextLayout.h"
#include "platform/video/Letterbox.h"
#include "platform/video/Video.h"

namespace {
struct Drawn {
    bool software = false;  // drawn by SDL's software renderer
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> pixels;  // the whole window, letterbox bars included
};

/// The sample scene drawn in a real window by the renderer SDL_RENDER_DRIVER names, as it
/// opens and after the X server has resized it to `resized` (w, h).
std::vector<Drawn> DrawnInWindow(const bench::Xvfb& xvfb, const char* driver, int resizedW, int resizedH) {
    const ScopedVariable chosen("SDL_RENDER_DRIVER", driver);
    Random::Seed(9);
    Engine engine;
    std::string error;
    std::unique_ptr<VideoSystem> made = CreateVideo({.headless = false, .width = 120, .height = 200}, &error);
    EXPECT_NE(made, nullptr) << error;
    if (!made) return {};
    VideoSystem& video = engine.AddSystem(std::move(made));
    engine.AddSystem(std::make_unique<InputSystem>(true));
    SampleScene::Build(engine.CurrentScene());
    SDL_Renderer* renderer = video.GetPainter().Renderer();
    // Waits for the X server without running frames, so that both runs run the same frames.
    auto waitFor = [&](auto done) {
        for (int i = 0; i < 50 && !done(); ++i) SDL_WaitEventTimeout(nullptr, 1000);
        return done();
    };
    auto frames = [&] {
        for (int i = 0; i < 20; ++i) engine.Frame(1.0 / 60.0);
    };
    auto outputW = [&] {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        return w;
    };
    std::vector<Drawn> out;
    auto capture = [&] {
        Drawn d;
        video.DrawNow();
        d.software = Painter::DrawsInSoftware(renderer);
        SDL_GetRendererOutputSize(renderer, &d.w, &d.h);
        d.pixels.resize(static_cast<std::size_t>(d.w) * static_cast<std::size_t>(d.h));
        EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, d.pixels.data(), d.w * 4),
                  0);
        out.push_back(std::move(d));
    };
    EXPECT_TRUE(waitFor([&] { return !video.Hidden(); }));
    frames();
    capture();
    std::string ids;
    EXPECT_TRUE(bench::XDoTool(xvfb.Display(), {"search", "--name", "Corvella"}, &ids) && !ids.empty());
    std::istringstream list(ids);
    std::string id;
    list >> id;
    EXPECT_TRUE(bench::XDoTool(
        xvfb.Display(), {"windowsize", "--sync", id, std::to_string(resizedW), std::to_string(resizedH)}));
    EXPECT_TRUE(waitFor([&] { return outputW() == resizedW; })) << "the window took its new size";
    frames();
    capture();
    // Turned text between fills and shapes: each lands in the order it was drawn.
    Painter& painter = video.GetPainter();
    painter.BeginFrame(OutputTransform::Letterbox(resizedW, resizedH, 120, 200), 120, 200);
    painter.Clear(Color::Rgb8(20, 30, 40));
    TextBlock block;
    block.lineHeight = static_cast<float>(painter.Texts().LineSkip(30, true));
    block.lines.resize(1);
    block.lines[0].pieces.push_back({"Turned", true, Color::Rgb8(255, 224, 102), 0.0f, 0.0f});
    painter.DrawText(block, 30, {10, 60}, 1.0f, 1.0f, 20.0f, {60, 80});
    painter.FillRect(0, 75, 120, 10, Color::Rgb8(64, 192, 87));
    painter.DrawShape({SpriteShape::Circle, 0.5f, 0.2f}, Color::Rgb8(250, 82, 82, 200), {60, 80}, {30, 30});
    painter.DrawText(block, 30, {10, 90}, 1.0f, 0.7f, -15.0f, {60, 100});
    painter.EndFrame();
    Drawn d;
    d.software = Painter::DrawsInSoftware(renderer);
    SDL_GetRendererOutputSize(renderer, &d.w, &d.h);
    d.pixels.resize(static_cast<std::size_t>(d.w) * static_cast<std::size_t>(d.h));
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, d.pixels.data(), d.w * 4), 0);
    out.push_back(std::move(d));
    return out;
}
/// The same, in a fresh process (scenes made earlier in a process change the next one's
/// particles), handed back as words: per picture whether the software renderer drew it, its
/// size and its pixels.
std::vector<Drawn> DrawInWindow(const bench::Xvfb& xvfb, const char* drawing, int resizedW, int resizedH) {
    const auto words = testing_support::InChild<std::uint32_t>([&] {
        std::vector<std::uint32_t> out;
        for (const Drawn& d : DrawnInWindow(xvfb, drawing, resizedW, resizedH)) {
            out.push_back(d.software ? 1u : 0u);
            out.push_back(static_cast<std::uint32_t>(d.w));
            out.push_back(static_cast<std::uint32_t>(d.h));
            out.insert(out.end(), d.pixels.begin(), d.pixels.end());
        }
        return out;
    });
    std::vector<Drawn> drawn;
    if (!words) return drawn;
    for (std::size_t i = 0; i + 3 <= words->size();) {
        Drawn d;
        d.software = (*words)[i] != 0;
        d.w = static_cast<int>((*words)[i + 1]);
        d.h = static_cast<int>((*words)[i + 2]);
        const std::size_t n = static_cast<std::size_t>(d.w) * static_cast<std::size_t>(d.h);
        i += 3;
        if (i + n > words->size()) break;
        d.pixels.assign(words->begin() + static_cast<std::ptrdiff_t>(i),
                        words->begin() + static_cast<std::ptrdiff_t>(i + n));
        i += n;
        drawn.push_back(std::move(d));
    }
    return drawn;
}
}  // namespace

// In a real window SDL's software renderer and OpenGL (Mesa's, under the X server's GLX) show
// the same picture to a tolerance, as the window opens, once it is resized, and with turned
// text drawn between fills and shapes, letterbox bars included.
TEST(WindowDrawing, SoftwareAndOpenGlShowTheSamePictureBeforeAndAfterAResize) {
    if (!std::filesystem::exists("/usr/bin/xdotool") || !std::filesystem::exists("/usr/bin/Xvfb")) {
        GTEST_SKIP() << "needs xvfb and xdotool (scripts/install-deps installs them)";
    }
    bench::Xvfb xvfb;
    ASSERT_TRUE(xvfb.Running());
    const ScopedVariable display("DISPLAY", xvfb.Display());
    const ScopedVariable mesa("LIBGL_ALWAYS_SOFTWARE", "1");
    const std::vector<Drawn> software = DrawInWindow(xvfb, "software", 300, 230);
    const std::vector<Drawn> opengl = DrawInWindow(xvfb, "opengl", 300, 230);
    ASSERT_EQ(software.size(), 3u);
    ASSERT_EQ(opengl.size(), 3u);
    if (opengl[0].software) GTEST_SKIP() << "no OpenGL under this X server (Mesa's libgl1-mesa-dri)";
    for (std::size_t i = 0; i < 3; ++i) {
        const char* what = i == 0 ? "as opened" : i == 1 ? "resized" : "turned text between";
        EXPECT_TRUE(software[i].software) << i;
        EXPECT_EQ(software[i].w, opengl[i].w);
        EXPECT_EQ(software[i].h, opengl[i].h);
        const PictureDifference d = Compare(software[i].pixels, opengl[i].pixels);
        EXPECT_TRUE(d.Within(0.02, 3.0)) << what << ": " << d;
        // Not a blank picture on either side.
        const std::vector<std::uint32_t> blank(software[i].pixels.size(), software[i].pixels[0]);
        EXPECT_FALSE(Compare(software[i].pixels, blank).Within(0.02, 3.0)) << what;
    }
    EXPECT_EQ(software[1].w, 300);
}

namespace {
/// On OpenGL in a real window: a count drawn from 999 down to 0 in two sizes, with and without
/// an outline, turned and not, beside a disk and a turned panel whose colours change with it,
/// then all once more. Gives the textures made and the pictures written during the first
/// pass and during the second.
std::optional<std::vector<std::uint32_t>> CountsInWindow(const bench::Xvfb&) {
    return testing_support::InChild<std::uint32_t>([&] {
        const ScopedVariable chosen("SDL_RENDER_DRIVER", "opengl");
        Engine engine;
        std::string error;
        std::unique_ptr<VideoSystem> made =
            CreateVideo({.headless = false, .width = 120, .height = 200}, &error);
        std::vector<std::uint32_t> out;
        if (!made) return out;
        Painter& painter = engine.AddSystem(std::move(made)).GetPainter();
        out.push_back(painter.TextFromGlyphs() ? 1u : 0u);
        auto pass = [&] {
            const PaintCounts before = painter.Counts();
            for (int n = 999; n >= 0; --n) {
                painter.BeginFrame(OutputTransform::Letterbox(120, 200, 120, 200), 120, 200);
                painter.Clear(Color::Rgb8(20, 30, 40));
                for (const int px : {24, 40}) {
                    const TextBlock block = TextLayout::LayOut({{std::to_string(n), true, Color::White()}},
                                                               px, 0.0f, 1.0f, 0.0f, 0.0f, painter.Texts());
                    painter.DrawText(block, px, {10, 20}, 1.0f, 1.0f, 0.0f, {0, 0}, 3, Color::Rgb8(0, 0, 0));
                    painter.DrawText(block, px, {10, 120}, 1.0f, 0.8f, 15.0f, {40, 130});
                }
                const auto shade = static_cast<std::uint8_t>(n % 256);
                painter.DrawShape({SpriteShape::Circle, 0.5f, 0.2f}, Color::Rgb8(shade, 255 - shade, 80),
                                  {60, 170}, {30, 30});
                painter.DrawShape({SpriteShape::RoundedRect, 0.3f, 0.2f}, Color::Rgb8(80, shade, 200),
                                  {60, 90}, {50, 40}, static_cast<float>(n % 45));
                painter.EndFrame();
            }
            const PaintCounts after = painter.Counts();
            out.push_back(static_cast<std::uint32_t>(after.texturesCreated - before.texturesCreated));
            out.push_back(static_cast<std::uint32_t>(after.uploads - before.uploads));
        };
        pass();
        pass();
        return out;
    });
}
}  // namespace

// Where copies batch, text comes from a glyph atlas and shapes are white pictures tinted as
// they are copied: once the digits of each size and outline are in the atlas, a changing
// count, and shapes changing colour, make no texture and write no picture.
TEST(WindowDrawing, OnOpenGlChangingCountsAndColoursMakeAndWriteNothingOnceSeen) {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs xvfb (scripts/install-deps)";
    bench::Xvfb xvfb;
    ASSERT_TRUE(xvfb.Running());
    const ScopedVariable display("DISPLAY", xvfb.Display());
    const ScopedVariable mesa("LIBGL_ALWAYS_SOFTWARE", "1");
    const auto counts = CountsInWindow(xvfb);
    ASSERT_TRUE(counts.has_value());
    ASSERT_EQ(counts->size(), 5u);
    if ((*counts)[0] == 0) GTEST_SKIP() << "no OpenGL under this X server (Mesa's libgl1-mesa-dri)";
    // The first pass writes each digit once per size and outline (ten digits, four ways) and
    // each shape once per way it is drawn (the panel at rest is nine-sliced), whatever its colour.
    EXPECT_GT((*counts)[2], 0u);
    EXPECT_LE((*counts)[2], 44u) << "one picture per glyph and per shape, not per string or colour";
    EXPECT_EQ((*counts)[3], 0u) << "textures made in the second pass";
    EXPECT_EQ((*counts)[4], 0u) << "pictures written in the second pass";
}
