/*
 * Rasterises glyphs with SDL_ttf and packs them into shared textures, remembering each under a key
 * of codepoint, size, weight and outline. A caller tries Find first and calls Make on a miss; Make
 * renders the glyph, gets a spot from Place, uploads the pixels and records the entry. Place opens
 * pages as needed, and when none has room Make empties them all and tries once more.
 */
#include "platform/render/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

GlyphAtlas::GlyphAtlas(SDL_Renderer* target) : renderer(target) {
    glyphs.reserve(1024);
}

// The atlas must go before its renderer, since SDL_DestroyRenderer frees the renderer's textures
// as well.
GlyphAtlas::~GlyphAtlas() {
    for (const Page& p : pages) SDL_DestroyTexture(p.texture);
}

// Codepoint in the high 32 bits, px in bits 16 to 31, outline in bits 1 to 15, bold in bit 0: px
// 24, outline 2, bold gives a low half of 0x180005.
std::uint64_t GlyphAtlas::Key(std::uint32_t codepoint, int px, bool bold, int outlinePx) {
    return (static_cast<std::uint64_t>(codepoint) << 32) | (static_cast<std::uint64_t>(px & 0xFFFF) << 16) |
           (static_cast<std::uint64_t>(outlinePx & 0x7FFF) << 1) | (bold ? 1u : 0u);
}

const GlyphAtlas::Glyph* GlyphAtlas::Find(std::uint32_t codepoint, int px, bool bold, int outlinePx) const {
    const auto it = glyphs.find(Key(codepoint, px, bold, outlinePx));
    return it != glyphs.end() ? &it->second : nullptr;
}

std::size_t GlyphAtlas::Bytes() const {
    return pages.size() * static_cast<std::size_t>(kPageSide) * kPageSide * 4u;
}

bool GlyphAtlas::NewPage() {
    if (pages.size() >= kMaxPages) return false;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPageSide, kPageSide);
    if (t == nullptr) return false;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    ++counts.texturesCreated;
    pages.push_back({t, 0, 0, 0});
    return true;
}

void GlyphAtlas::Reset() {
    glyphs.clear();
    // The textures stay and only the shelves restart; old pixels remain until a new glyph's upload
    // covers them.
    for (Page& p : pages) p = {p.texture, 0, 0, 0};
    ++counts.resets;
}

bool GlyphAtlas::Place(int w, int h, std::size_t& page, SDL_Point& at) {
    // Shelves: glyphs left to right along a row as high as the tallest on it, then a new row.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        Page& p = pages[i];
        if (p.x + w > kPageSide) {
            p.shelfY += p.shelfH;
            p.shelfH = 0;
            p.x = 0;
        }
        if (p.shelfY + h > kPageSide) continue;
        at = {p.x, p.shelfY};
        p.x += w;
        p.shelfH = std::max(p.shelfH, h);
        page = i;
        return true;
    }
    // Recurses once at most for a size that fits a page, because a fresh page takes it at 0, 0.
    return NewPage() && Place(w, h, page, at);
}

// The font must already be set to this size, weight and outline; here they only form the key.
const GlyphAtlas::Glyph* GlyphAtlas::Make(TTF_Font* font, std::uint32_t codepoint, int px, bool bold,
                                          int outlinePx) {
    if (font == nullptr) return nullptr;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return nullptr;
    Glyph g;
    g.left = minX;
    g.advance = advance;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
    const bool drawn = s != nullptr && s->w > 0 && s->h > 0 && s->format->format == SDL_PIXELFORMAT_ARGB8888;
    if (drawn) {
        // A clear pixel all round, so a scaled copy blends its edges with nothing.
        const int w = s->w + 2, h = s->h + 2;
        std::size_t page = 0;
        SDL_Point at{0, 0};
        if (w > kPageSide || h > kPageSide) {
            SDL_FreeSurface(s);
            return nullptr;
        }
        if (!Place(w, h, page, at)) {
            Reset();
            if (!Place(w, h, page, at)) {
                SDL_FreeSurface(s);
                return nullptr;
            }
        }
        // Zeroed each time, so the border is transparent and overwrites what the page held there
        // before.
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
        for (int y = 0; y < s->h; ++y) {
            // Row by row, as the surface's pitch may exceed its width; a 10 pixel wide glyph gives
            // w = 12, so its first row starts at index 13.
            std::memcpy(
                &pixels[static_cast<std::size_t>((y + 1) * w + 1)],
                static_cast<const unsigned char*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                static_cast<std::size_t>(s->w) * 4u);
        }
        const SDL_Rect area{at.x, at.y, w, h};
        SDL_UpdateTexture(pages[page].texture, &area, pixels.data(), w * 4);
        ++counts.uploads;
        g.page = pages[page].texture;
        g.source = {at.x + 1, at.y + 1, s->w, s->h};
    }
    SDL_FreeSurface(s);
    return &glyphs.insert_or_assign(Key(codepoint, px, bold, outlinePx), g).first->second;
}
