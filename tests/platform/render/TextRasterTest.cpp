/*
 * Draws and measures the same texts with TextRaster and with SDL_ttf and requires equal pixels,
 * sizes and line skips. Both sides work from the same font bytes, held by Fonts; Reference keeps
 * SDL_ttf's opened fonts, and Compare puts one text through both and describes a mismatch in
 * words. The two larger tests collect those descriptions and report ten at most, so a fault common
 * to all texts doesn't flood the log. Fonts must outlive Reference, which reads its bytes in
 * place.
 */
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/render/TextCache.h"
#include "platform/render/TextRaster.h"

// The engine draws text itself; the pictures must be SDL_ttf's own, to the byte.
namespace {
// A file that can't be opened gives an empty vector rather than an error. Binary mode keeps the
// bytes from being translated as line ends on Windows.
std::vector<unsigned char> Read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// SDL_ttf's fonts as the game used to open them: from memory, light hinting.
class Reference {
public:
    Reference(const std::vector<unsigned char>& regular, const std::vector<unsigned char>& bold)
        : data{&regular, &bold} {
        TTF_Init();
    }
    // Fonts are closed first, because closing them needs the library still running.
    ~Reference() {
        for (auto& [k, f] : fonts) TTF_CloseFont(f);
        TTF_Quit();
    }
    TTF_Font* Font(int px, bool bold, int outline) {
        // One number for size, outline and weight, unique while the outline stays below 128. For
        // 23 px, outline 3, bold: 5888 + 6 + 1 = 5895.
        const int key = px * 256 + outline * 2 + (bold ? 1 : 0);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        const std::vector<unsigned char>& d = *data[bold ? 1 : 0];
        // The 1 makes SDL_ttf free the stream along with the font. The bytes under it are not
        // copied and stay with the vector, which must neither change nor go away while the font is
        // open.
        TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(d.data(), static_cast<int>(d.size())), 1, px);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        // The outline is a lasting setting of the font, which is why it is part of the key: a
        // cached font is never switched to another outline.
        if (outline > 0) TTF_SetFontOutline(f, outline);
        // Keeps at most 65 fonts open. The new font isn't in the map yet, so it survives the
        // clearing, but pointers returned earlier don't: use a font before asking for the next.
        if (fonts.size() > 64) {
            for (auto& [k, old] : fonts) TTF_CloseFont(old);
            fonts.clear();
        }
        fonts.emplace(key, f);
        return f;
    }

private:
    const std::vector<unsigned char>* data[2];
    std::map<int, TTF_Font*> fonts;
};

struct Fonts {
    std::vector<unsigned char> regular = Read(TextCache::kRegularFont);
    std::vector<unsigned char> bold = Read(TextCache::kBoldFont);
};

/// Compares one line; returns an empty string when equal, else what differs.
std::string Compare(TextRaster& raster, Reference& ref, const std::string& text, int px, bool bold,
                    int outline, std::uint32_t rgb) {
    TTF_Font* font = ref.Font(px, bold, outline);
    // Each cast keeps the low eight bits, so 0xFFE066 becomes 255, 224, 102.
    const SDL_Color c{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb),
                      255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), c);
    const bool drawn = raster.Draw(text, px, bold, outline, rgb);
    std::string what;
    if (s == nullptr || !drawn) {
        // Both sides refusing to draw counts as agreement, and the sizes are still compared below.
        if ((s == nullptr) != !drawn) what = "one of the two drew nothing";
    } else if (s->w != raster.Width() || s->h != raster.Height()) {
        what = "size " + std::to_string(raster.Width()) + "x" + std::to_string(raster.Height()) +
               " instead of " + std::to_string(s->w) + "x" + std::to_string(s->h);
    } else {
        int differing = 0;
        for (int y = 0; y < s->h; ++y) {
            // SDL's pitch is in bytes and may exceed the picture's width, so the row is found by
            // byte offset before the cast. The raster's rows are packed, w pixels apart.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
            for (int x = 0; x < s->w; ++x) differing += row[x] != raster.Pixels()[y * s->w + x];
        }
        if (differing > 0) what = std::to_string(differing) + " pixels differ";
    }
    if (s != nullptr) SDL_FreeSurface(s);
    // Sizes are checked only once the pictures agree, so a measuring mismatch can't overwrite the
    // description of a drawing one.
    if (what.empty()) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, text.c_str(), &w, &h);
        TextRaster::Extent e;
        raster.Measure(text, px, bold, outline, e);
        // LineSkip takes no outline, so it is compared only when the reference font has none
        // either.
        if (e.width != w || e.height != h)
            what = "measured " + std::to_string(e.width) + "x" + std::to_string(e.height) + " instead of " +
                   std::to_string(w) + "x" + std::to_string(h);
        else if (outline == 0 && raster.LineSkip(px, bold) != TTF_FontLineSkip(font))
            what = "line skip " + std::to_string(raster.LineSkip(px, bold)) + " instead of " +
                   std::to_string(TTF_FontLineSkip(font));
    }
    if (!what.empty())
        what = "'" + text + "' at " + std::to_string(px) + (bold ? " bold" : "") + " outline " +
               std::to_string(outline) + ": " + what;
    return what;
}
}  // namespace

// Every count a box can show, at the sizes and outlines the labels use, weights and colours
// mixed; sizes come in a shuffled order so that switching between them is covered too.
TEST(TextRaster, NumbersDrawAndMeasureAsSdlTtfDoes) {
    Fonts fonts;
    ASSERT_FALSE(fonts.regular.empty());
    TextRaster raster(fonts.regular, fonts.bold);
    ASSERT_TRUE(raster.Ok());
    Reference ref(fonts.regular, fonts.bold);
    // The fixed seed gives the same draws on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::string> failures;
    const int sizes[] = {9, 23, 41, 72};
    for (int n = 0; n < 10000; ++n) {
        const int px = sizes[random() % 4];
        // Every third number has no outline, the others 1 to 4. As odd numbers are bold, both
        // weights occur with and without one: 3 is bold and plain-edged, 6 regular and
        // plain-edged.
        const int outline = (n % 3 == 0) ? 0 : static_cast<int>(random() % 4) + 1;
        const std::uint32_t rgb = static_cast<std::uint32_t>(random()) & 0xFFFFFFu;
        const std::string f = Compare(raster, ref, std::to_string(n), px, n % 2 == 1, outline, rgb);
        if (!f.empty() && failures.size() < 10) failures.push_back(f);
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

TEST(TextRaster, LabelsAtEverySizeDrawAsSdlTtfDoes) {
    Fonts fonts;
    TextRaster raster(fonts.regular, fonts.bold);
    ASSERT_TRUE(raster.Ok());
    Reference ref(fonts.regular, fonts.bold);
    // Labels of the game, kerning pairs, ligatures, marks, spaces, and characters DejaVu lacks.
    const std::vector<std::string> texts = {
        "Score",
        "BEST 1234",
        "Level 17",
        "+250",
        "x3",
        "-45",
        "Paused",
        "Tap to play",
        "AVAWAY To Ty Wa",
        "office fluffy ffi",
        "Ça va? Élan — «ok» ½ × ÷",
        "e\xCC\x81 a\xCC\x8A",
        " ",
        "  two  spaces ",
        "1,000,000",
        "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        "abcdefghijklmnopqrstuvwxyz",
        "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80",
        "Привет мир",
        "jjj yyy ggg ///",
        "W",
        ".",
    };
    std::vector<int> sizes;
    for (int px = TextCache::kMinPx; px <= 80; ++px) sizes.push_back(px);
    // Past 80 the sizes grow by about an eighth, rounded down: 84, 94, 105, 118. This reaches
    // kMaxPx without drawing every large size.
    for (int px = 84; px <= TextCache::kMaxPx; px = px * 9 / 8) sizes.push_back(px);
    std::mt19937 random(11);
    std::shuffle(sizes.begin(), sizes.end(), random);
    std::vector<std::string> failures;
    for (const int px : sizes) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Weight and outline come from the same sum, so up to 200 px bold goes with outlines 0
            // and 2, regular with 1 and 3. Text 1 at 30 px gives 31: regular, outline 3. At the
            // next size the same text changes weight.
            const bool bold = (i + static_cast<std::size_t>(px)) % 2 == 0;
            const int outline = px > 200 ? 0 : static_cast<int>((i + static_cast<std::size_t>(px)) % 4);
            const std::string f = Compare(raster, ref, texts[i], px, bold, outline,
                                          static_cast<std::uint32_t>(random()) & 0xFFFFFFu);
            if (!f.empty() && failures.size() < 10) failures.push_back(f);
        }
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

TEST(TextRaster, EmptyTextHasNoWidthAndDrawsNothing) {
    Fonts fonts;
    TextRaster raster(fonts.regular, fonts.bold);
    Reference ref(fonts.regular, fonts.bold);
    for (const int outline : {0, 2}) {
        TextRaster::Extent e;
        ASSERT_TRUE(raster.Measure("", 30, false, outline, e));
        // Starting at -1 keeps a call that wrote nothing from passing as a measured zero.
        int w = -1, h = -1;
        TTF_SizeUTF8(ref.Font(30, false, outline), "", &w, &h);
        EXPECT_EQ(e.width, 0);
        EXPECT_EQ(e.height, h);
        // Measuring empty text succeeds and gives a full height, but drawing it returns false,
        // which Compare matches with SDL_ttf's null surface.
        EXPECT_FALSE(raster.Draw("", 30, false, outline, 0xFFFFFF));
    }
}
