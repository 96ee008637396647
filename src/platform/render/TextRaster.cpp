#include "platform/render/TextRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_STROKER_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Every step below is the one SDL_ttf 2.20 takes for a blended line with light hinting, so
// that the pictures are the same to the byte; the tests compare the two.
//
// The line drawing is an altered version of SDL_ttf's, which carries this notice:
//   Copyright (C) 2001-2022 Sam Lantinga <slouken@libsdl.org>
//   This software is provided 'as-is', without any express or implied warranty. In no event
//   will the authors be held liable for any damages arising from the use of this software.
//   Permission is granted to anyone to use this software for any purpose, including
//   commercial applications, and to alter it and redistribute it freely, subject to the
//   following restrictions:
//   1. The origin of this software must not be misrepresented; you must not claim that you
//      wrote the original software. If you use this software in a product, an acknowledgment
//      in the product documentation would be appreciated but is not required.
//   2. Altered source versions must be plainly marked as such, and must not be misrepresented
//      as being the original software.
//   3. This notice may not be removed or altered from any source distribution.
namespace {
constexpr int kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;
// Glyphs of all sizes are kept up to this many glyphs or bytes of coverage, then all are
// dropped and drawn again as they are needed.
constexpr std::size_t kGlyphSlots = 8192;  // a power of two
constexpr std::size_t kMaxGlyphs = kGlyphSlots / 2;
constexpr std::size_t kCoverageBytes = 4u << 20;

int Floor26(long v) {
    return static_cast<int>((v & -64) / 64);
}
int Ceil26(long v) {
    return Floor26(v + 63);
}

std::uint64_t GlyphKey(bool bold, int px, int outlinePx, unsigned index) {
    return (static_cast<std::uint64_t>(index) << 32) | (static_cast<std::uint64_t>(px) << 12) |
           (static_cast<std::uint64_t>(outlinePx) << 1) | (bold ? 1u : 0u);
}

/// The charmap SDL_ttf chooses: UCS-4, then the other Unicode ones, else the face's default.
void ChooseCharmap(FT_Face face) {
    FT_CharMap found = nullptr;
    for (int i = 0; i < face->num_charmaps && found == nullptr; ++i) {
        const FT_CharMap c = face->charmaps[i];
        if (c->platform_id == 3 && c->encoding_id == 10) found = c;
    }
    for (int i = 0; i < face->num_charmaps && found == nullptr; ++i) {
        const FT_CharMap c = face->charmaps[i];
        if ((c->platform_id == 3 && c->encoding_id == 1) || (c->platform_id == 3 && c->encoding_id == 0) ||
            (c->platform_id == 2 && c->encoding_id == 1) || c->platform_id == 0)
            found = c;
    }
    if (found != nullptr) FT_Set_Charmap(face, found);
}

/// One row of a FreeType bitmap as 8-bit coverage, the way SDL_ttf widens its modes.
void CopyRow(const FT_Bitmap& src, const unsigned char* s, std::uint8_t* d) {
    const unsigned w = src.width;
    switch (src.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            for (unsigned k = 0; k < w; ++k) d[k] = (s[k / 8] & (0x80 >> (k % 8))) ? 255 : 0;
            break;
        case FT_PIXEL_MODE_GRAY2:
            for (unsigned k = 0; k < w; ++k) {
                const unsigned c = static_cast<unsigned>(s[k / 4] << (2 * (k % 4))) & 0xFFu;
                const unsigned v = (c & 0xA0) >> 6;
                d[k] = v ? static_cast<std::uint8_t>(256 * v / 3 - 1) : 0;
            }
            break;
        case FT_PIXEL_MODE_GRAY4:
            for (unsigned k = 0; k < w; ++k) {
                const unsigned c = static_cast<unsigned>(s[k / 2] << (4 * (k % 2))) & 0xFFu;
                const unsigned v = (c & 0xF0) >> 4;
                d[k] = v ? static_cast<std::uint8_t>(256 * v / 15 - 1) : 0;
            }
            break;
        default:
            std::memcpy(d, s, w);
            break;
    }
}
}  // namespace

/// Memory blocks for FreeType in sizes of powers of two, kept on lists when FreeType gives
/// them back and handed out again: glyph loading, stroking and drawing take and return the
/// same sizes every time, so after the first glyphs they never reach the heap. Blocks above
/// the largest list size come from the heap and go back to it.
class TextRaster::Blocks {
public:
    ~Blocks() {
        for (Free*& head : lists) {
            while (head != nullptr) {
                Free* next = head->next;
                std::free(head);
                head = next;
            }
        }
    }
    void* Take(std::size_t size) {
        const int c = ClassOf(size);
        if (c < 0) {
            auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + size));
            if (h == nullptr) return nullptr;
            h->list = -1;
            return h + 1;
        }
        Header* h = nullptr;
        if (lists[c] != nullptr) {
            h = reinterpret_cast<Header*>(lists[c]);
            lists[c] = lists[c]->next;
        } else {
            h = static_cast<Header*>(std::malloc(sizeof(Header) + (std::size_t{1} << c)));
            if (h == nullptr) return nullptr;
            held += std::size_t{1} << c;
        }
        h->list = c;
        return h + 1;
    }
    void Give(void* block) {
        if (block == nullptr) return;
        Header* h = static_cast<Header*>(block) - 1;
        if (h->list < 0) {
            std::free(h);
            return;
        }
        auto* f = reinterpret_cast<Free*>(h);
        const int c = h->list;
        f->next = lists[c];
        lists[c] = f;
    }
    void* Resize(void* block, std::size_t oldSize, std::size_t newSize) {
        if (block != nullptr) {
            const Header* h = static_cast<Header*>(block) - 1;
            if (h->list >= 0 && newSize <= (std::size_t{1} << h->list)) return block;
        }
        void* made = Take(newSize);
        if (made != nullptr && block != nullptr) std::memcpy(made, block, std::min(oldSize, newSize));
        Give(block);
        return made;
    }
    std::size_t Held() const { return held; }

private:
    struct alignas(16) Header {
        int list;
    };
    struct Free {
        Free* next;
    };
    static constexpr int kLargest = 22;  // 4 MB
    static int ClassOf(std::size_t size) {
        int c = 4;
        while ((std::size_t{1} << c) < size) ++c;
        return c <= kLargest ? c : -1;
    }
    Free* lists[kLargest + 1] = {};
    std::size_t held = 0;
};

namespace {
void* BlockTake(FT_Memory m, long size) {
    return static_cast<TextRaster::Blocks*>(m->user)->Take(static_cast<std::size_t>(size));
}
void BlockGive(FT_Memory m, void* block) {
    static_cast<TextRaster::Blocks*>(m->user)->Give(block);
}
void* BlockResize(FT_Memory m, long oldSize, long newSize, void* block) {
    return static_cast<TextRaster::Blocks*>(m->user)->Resize(block, static_cast<std::size_t>(oldSize),
                                                             static_cast<std::size_t>(newSize));
}
}  // namespace

TextRaster::TextRaster(const std::vector<unsigned char>& regular, const std::vector<unsigned char>& bold) {
    if (regular.empty() || bold.empty()) return;
    // What FT_Init_FreeType does, with the raster's blocks as FreeType's memory.
    blocks = std::make_unique<Blocks>();
    memory = std::make_unique<FT_MemoryRec_>();
    memory->user = blocks.get();
    memory->alloc = BlockTake;
    memory->free = BlockGive;
    memory->realloc = BlockResize;
    if (FT_New_Library(memory.get(), &library) != 0) {
        library = nullptr;
        return;
    }
    FT_Add_Default_Modules(library);
    FT_Set_Default_Properties(library);
    const std::vector<unsigned char>* data[2] = {&regular, &bold};
    for (int i = 0; i < 2; ++i) {
        if (FT_New_Memory_Face(library, data[i]->data(), static_cast<FT_Long>(data[i]->size()), 0,
                               &faces[i].face) != 0)
            return;
        ChooseCharmap(faces[i].face);
        faces[i].shaper = hb_ft_font_create(faces[i].face, nullptr);
        if (faces[i].shaper == nullptr) return;
        hb_ft_font_set_load_flags(faces[i].shaper, kLoadFlags);
    }
    buffer = hb_buffer_create();
    glyphs.resize(kGlyphSlots);
    coverage.reset(new std::uint8_t[kCoverageBytes]);
    placed.reserve(256);
    picture.reserve(64 * 1024);
    ok = hb_buffer_allocation_successful(buffer) != 0;
}

TextRaster::~TextRaster() {
    if (buffer != nullptr) hb_buffer_destroy(buffer);
    for (Face& f : faces) {
        if (f.shaper != nullptr) hb_font_destroy(f.shaper);
        if (f.face != nullptr) FT_Done_Face(f.face);
    }
    if (library != nullptr) FT_Done_Library(library);
}

TextRaster::Face& TextRaster::Use(bool bold, int px) {
    Face& f = faces[bold ? 1 : 0];
    if (f.px != px) {
        FT_Set_Char_Size(f.face, 0, static_cast<FT_F26Dot6>(px) * 64, 0, 0);
        hb_ft_font_changed(f.shaper);
        f.px = px;
    }
    return f;
}

int TextRaster::LineSkip(int px, bool bold) {
    if (!ok) return px;
    const FT_Face face = Use(bold, px).face;
    return Ceil26(FT_MulFix(face->height, face->size->metrics.y_scale));
}

std::size_t TextRaster::FontEngineBytes() const {
    return blocks ? blocks->Held() : 0;
}

void TextRaster::MakeRoom() {
    for (Glyph& g : glyphs) g.key = 0;
    glyphCount = 0;
    coverageUsed = 0;
}

TextRaster::Glyph* TextRaster::Find(Face& face, bool bold, int px, int outlinePx, unsigned index) {
    // Keys are never 0: the size is at least 1.
    const std::uint64_t key = GlyphKey(bold, px, outlinePx, index);
    std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & (kGlyphSlots - 1);
    while (glyphs[i].key != 0 && glyphs[i].key != key) i = (i + 1) & (kGlyphSlots - 1);
    if (glyphs[i].key == key) return &glyphs[i];
    if (FT_Load_Glyph(face.face, index, kLoadFlags) != 0) return nullptr;
    const FT_GlyphSlot slot = face.face->glyph;
    Glyph& g = glyphs[i];
    g = Glyph{};
    g.key = key;
    g.boxLeft = slot->bitmap_left;
    g.boxTop = slot->bitmap_top;
    g.boxRows = static_cast<int>(slot->bitmap.rows);
    g.boxWidth = static_cast<int>(slot->bitmap.width);
    if (g.boxLeft == 0 && g.boxTop == 0 && g.boxRows == 0 && g.boxWidth == 0) {
        const FT_Glyph_Metrics& m = slot->metrics;
        const int minx = Floor26(m.horiBearingX), maxx = Ceil26(m.horiBearingX + m.width);
        const int maxy = Floor26(m.horiBearingY), miny = maxy - Ceil26(m.height);
        g.boxLeft = minx;
        g.boxTop = maxy;
        g.boxRows = maxy - miny;
        g.boxWidth = maxx - minx;
    }
    ++glyphCount;
    return &g;
}

bool TextRaster::DrawGlyph(Face& face, int outlinePx, Glyph& g, unsigned index) {
    if (FT_Load_Glyph(face.face, index, kLoadFlags | FT_LOAD_COLOR) != 0) return false;
    const FT_GlyphSlot slot = face.face->glyph;
    FT_Glyph made = nullptr;
    const FT_Bitmap* src = nullptr;
    int left = 0, top = 0;
    if ((outlinePx > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) ||
        slot->format == FT_GLYPH_FORMAT_BITMAP) {
        if (FT_Get_Glyph(slot, &made) != 0) return false;
        if (outlinePx > 0) {
            FT_Stroker stroker = nullptr;
            if (FT_Stroker_New(library, &stroker) != 0) {
                FT_Done_Glyph(made);
                return false;
            }
            FT_Stroker_Set(stroker, outlinePx * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            FT_Glyph_Stroke(&made, stroker, 1);
            FT_Stroker_Done(stroker);
        }
        if (FT_Glyph_To_Bitmap(&made, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
            FT_Done_Glyph(made);
            return false;
        }
        const auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(made);
        src = &bitmap->bitmap;
        left = bitmap->left;
        top = bitmap->top;
    } else {
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
        src = &slot->bitmap;
        left = slot->bitmap_left;
        top = slot->bitmap_top;
    }
    const int width = static_cast<int>(src->width);
    const int rows = width == 0 ? 0 : static_cast<int>(src->rows);
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(rows);
    const bool fits = coverageUsed + size <= kCoverageBytes;
    if (fits) {
        g.left = left;
        g.top = top;
        g.width = width;
        g.rows = rows;
        g.at = coverageUsed;
        for (int r = 0; r < rows; ++r) {
            CopyRow(*src, src->buffer + static_cast<std::ptrdiff_t>(r) * src->pitch,
                    coverage.get() + g.at + static_cast<std::size_t>(r) * static_cast<std::size_t>(width));
        }
        coverageUsed += size;
        g.drawn = true;
    }
    if (made != nullptr) FT_Done_Glyph(made);
    return fits;
}

bool TextRaster::Lay(std::string_view text, int px, bool bold, int outlinePx) {
    if (!ok) return false;
    // SDL_ttf reads its text up to the first zero byte.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    if (glyphCount + text.size() > kMaxGlyphs) MakeRoom();
    Face& face = Use(bold, px);
    const FT_Fixed yScale = face.face->size->metrics.y_scale;
    const int ascent = Ceil26(FT_MulFix(face.face->ascender, yScale));
    const int height = Ceil26(FT_MulFix(face.face->ascender - face.face->descender, yScale));

    hb_buffer_reset(buffer);
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_UNKNOWN);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_shape(face.shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);

    placed.clear();
    int x = 0, y = 0;
    int minx = 0, maxx = 0, miny = 0, maxy = height;
    for (unsigned i = 0; i < count; ++i) {
        Glyph* g = Find(face, bold, px, outlinePx, info[i].codepoint);
        if (g == nullptr) return false;
        Placed p;
        p.x = x + pos[i].x_offset;
        p.y = y + ascent * 64 - pos[i].y_offset;
        p.index = info[i].codepoint;
        p.glyph = g;
        x += pos[i].x_advance;
        y += pos[i].y_advance;
        placed.push_back(p);
        const int bx = Floor26(p.x) + g->boxLeft, by = Floor26(p.y) - g->boxTop;
        minx = std::min(minx, bx);
        maxx = std::max(maxx, bx + g->boxWidth);
        miny = std::min(miny, by);
        maxy = std::max(maxy, by + g->boxRows);
    }
    maxx = std::max(maxx, Floor26(x));
    startX = (minx < 0 ? -minx : 0) + outlinePx;
    startY = (miny < 0 ? -miny : 0) + outlinePx;
    lineWidth = maxx - minx;
    if (lineWidth != 0) lineWidth += 2 * outlinePx;
    lineHeight = maxy - miny + 2 * outlinePx;
    return true;
}

bool TextRaster::Measure(std::string_view text, int px, bool bold, int outlinePx, Extent& out) {
    if (!Lay(text, px, bold, outlinePx)) return false;
    out.width = lineWidth;
    out.height = lineHeight;
    return true;
}

bool TextRaster::Draw(std::string_view text, int px, bool bold, int outlinePx, std::uint32_t rgb) {
    if (!Lay(text, px, bold, outlinePx) || lineWidth == 0) return false;
    // Every glyph drawn first; when the coverage block is full, all glyphs are dropped and
    // the line is laid out again into the empty block.
    Face& face = faces[bold ? 1 : 0];
    for (int attempt = 0;; ++attempt) {
        bool all = true;
        for (const Placed& p : placed) {
            if (!p.glyph->drawn && !DrawGlyph(face, outlinePx, *p.glyph, p.index)) {
                all = false;
                break;
            }
        }
        if (all) break;
        if (attempt > 0 || coverageUsed == 0) return false;
        MakeRoom();
        if (!Lay(text, px, bold, outlinePx)) return false;
    }
    const int w = lineWidth, h = lineHeight;
    picture.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), rgb & 0xFFFFFFu);
    for (const Placed& p : placed) {
        const Glyph& g = *p.glyph;
        const int gx = startX + Floor26(p.x) + g.left, gy = startY + Floor26(p.y) - g.top;
        // The part of the glyph inside the line.
        const int x0 = std::max(0, -gx), y0 = std::max(0, -gy);
        const int x1 = std::min(g.width, w - gx), y1 = std::min(g.rows, h - gy);
        for (int r = y0; r < y1; ++r) {
            const std::uint8_t* s =
                coverage.get() + g.at + static_cast<std::size_t>(r) * static_cast<std::size_t>(g.width);
            std::uint32_t* d =
                picture.data() + static_cast<std::size_t>(gy + r) * static_cast<std::size_t>(w) + gx;
            for (int c = x0; c < x1; ++c) d[c] |= static_cast<std::uint32_t>(s[c]) << 24;
        }
    }
    lastWidth = w;
    lastHeight = h;
    return true;
}
