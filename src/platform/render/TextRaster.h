#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_MemoryRec_;
struct hb_font_t;
struct hb_buffer_t;

/// Engine-internal: one line of text drawn into a kept picture exactly as SDL_ttf's blended
/// rendering draws it with light hinting (the same shaping through HarfBuzz, the same FreeType
/// glyphs and outlines, each glyph's coverage OR-ed into the line's alpha over the text's
/// colour), but from glyphs drawn once per font size and kept, into storage that is reused:
/// a new string allocates nothing. Glyphs live in a fixed table and one kept block of
/// coverage; FreeType works in memory blocks that it gives back to the raster's own lists
/// and takes again, so drawing a glyph for the first time does not reach the heap either
/// once blocks of its sizes have been used.
class TextRaster {
public:
    struct Extent {
        int width = 0;
        int height = 0;
    };

    /// The fonts' bytes must outlive the raster.
    TextRaster(const std::vector<unsigned char>& regular, const std::vector<unsigned char>& bold);
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    bool Ok() const { return ok; }
    /// The size of one line, as TTF_SizeUTF8 gives it for the same font with an outline of
    /// `outlinePx` (the width is 0 for text of no width). False when a glyph cannot be loaded.
    bool Measure(std::string_view text, int px, bool bold, int outlinePx, Extent& out);
    /// Distance from one line to the next (TTF_FontLineSkip).
    int LineSkip(int px, bool bold);
    /// Draws one line in `rgb` (0xRRGGBB) into the kept picture: what TTF_RenderUTF8_Blended
    /// gives for an opaque colour. False for text of no width or a glyph that cannot be drawn.
    bool Draw(std::string_view text, int px, bool bold, int outlinePx, std::uint32_t rgb);
    /// The picture of the last Draw: ARGB8888, `Width()` pixels a row.
    const std::uint32_t* Pixels() const { return picture.data(); }
    int Width() const { return lastWidth; }
    int Height() const { return lastHeight; }
    /// Glyph pictures kept, and their bytes.
    std::size_t GlyphCount() const { return glyphCount; }
    std::size_t GlyphBytes() const { return coverageUsed; }
    /// Bytes FreeType holds in blocks of the raster's lists (in use or free).
    std::size_t FontEngineBytes() const;

    /// FreeType's memory (defined with the raster).
    class Blocks;

private:
    struct Glyph {
        std::uint64_t key = 0;  // 0: free
        // Where the glyph's box lies from the pen, from its loading (what line sizes use).
        int boxLeft = 0;
        int boxTop = 0;
        int boxWidth = 0;
        int boxRows = 0;
        bool drawn = false;
        // The drawn coverage (outlined when the font is), one byte a pixel, in `coverage`.
        int left = 0;
        int top = 0;
        int width = 0;
        int rows = 0;
        std::size_t at = 0;
    };
    struct Placed {
        int x = 0;  // 26.6, from the line's start
        int y = 0;
        unsigned index = 0;
        Glyph* glyph = nullptr;
    };
    struct Face {
        FT_FaceRec_* face = nullptr;
        hb_font_t* shaper = nullptr;
        int px = 0;
    };

    Face& Use(bool bold, int px);
    Glyph* Find(Face& face, bool bold, int px, int outlinePx, unsigned index);
    /// Drops every glyph when the table or the coverage block is full.
    void MakeRoom();
    bool DrawGlyph(Face& face, int outlinePx, Glyph& glyph, unsigned index);
    /// Shapes and places the line; fills `placed` and the line's size and start.
    bool Lay(std::string_view text, int px, bool bold, int outlinePx);

    bool ok = false;
    std::unique_ptr<Blocks> blocks;
    std::unique_ptr<FT_MemoryRec_> memory;
    FT_LibraryRec_* library = nullptr;
    Face faces[2];
    hb_buffer_t* buffer = nullptr;
    std::vector<Glyph> glyphs;  // open addressing by key
    std::size_t glyphCount = 0;
    std::unique_ptr<std::uint8_t[]> coverage;  // touched only as far as it is used
    std::size_t coverageUsed = 0;
    std::vector<Placed> placed;
    int lineWidth = 0;
    int lineHeight = 0;
    int startX = 0;
    int startY = 0;
    std::vector<std::uint32_t> picture;
    int lastWidth = 0;
    int lastHeight = 0;
};
