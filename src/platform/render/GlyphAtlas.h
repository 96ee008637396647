#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

/// Engine-internal: the glyphs of the fonts, each drawn once in white by SDL_ttf at its size,
/// weight and outline and written into a page of a few large textures, so text is drawn as
/// copies out of the pages, tinted to its colour: a string never seen before (a count going
/// down) writes nothing new once its glyphs are in. When the pages are full they are emptied
/// and filled afresh with the glyphs then drawn; no texture is made after the first pages.
class GlyphAtlas {
public:
    /// One glyph: where it is in its page, and how SDL_ttf would place it in a line.
    struct Glyph {
        SDL_Texture* page = nullptr;
        SDL_Rect source{0, 0, 0, 0};  ///< empty for a glyph with no pixels (a space)
        int left = 0;                 ///< from the pen to the picture's left edge (SDL_ttf's minx)
        int advance = 0;              ///< pen step to the next glyph
    };
    struct Counts {
        std::size_t texturesCreated = 0;
        std::size_t uploads = 0;
        std::size_t resets = 0;  ///< times the pages were emptied
    };

    static constexpr int kPageSide = 1024;
    static constexpr std::size_t kMaxPages = 4;

    explicit GlyphAtlas(SDL_Renderer* renderer);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    /// The glyph of `codepoint` in `font` (opened at `px`, `bold`, `outlinePx`), if already in a
    /// page.
    const Glyph* Find(std::uint32_t codepoint, int px, bool bold, int outlinePx) const;
    /// Draws the glyph into a page and returns it; null when SDL_ttf cannot draw it. May empty
    /// the pages first (glyphs found before are then void), so whoever holds copies of the
    /// pages not yet given to the renderer gives them first.
    const Glyph* Make(TTF_Font* font, std::uint32_t codepoint, int px, bool bold, int outlinePx);
    /// How many glyphs the pages hold and the bytes of the pages.
    std::size_t GlyphCount() const { return glyphs.size(); }
    std::size_t Bytes() const;
    Counts Made() const { return counts; }

private:
    struct Page {
        SDL_Texture* texture = nullptr;
        int shelfY = 0;  // top of the open shelf
        int shelfH = 0;  // its height so far
        int x = 0;       // next free x on it
    };
    static std::uint64_t Key(std::uint32_t codepoint, int px, bool bold, int outlinePx);
    /// Room for w × h (with a clear pixel around); false when no page has it.
    bool Place(int w, int h, std::size_t& page, SDL_Point& at);
    bool NewPage();
    void Reset();

    SDL_Renderer* renderer;
    std::vector<Page> pages;
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    std::vector<std::uint32_t> pixels;  // a glyph's picture with its clear border, to upload
    Counts counts;
};
