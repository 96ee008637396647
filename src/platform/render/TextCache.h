#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Engine-internal: DejaVu Sans (regular and bold) at any pixel size through SDL_ttf, and the
/// textures of rendered strings, kept while they are drawn so per-frame labels render only
/// when their text, size or colour changes. A new string is drawn by SDL_ttf and written into
/// a texture that a string no longer drawn gave back (textures come in a few sizes and hold
/// their string in the top-left corner), and its entry takes the place of such a string's, so
/// once the labels of a game have been seen, a changing count draws without making anything
/// new. The textures of strings and spares together stay under a byte budget.
class TextCache {
public:
    /// A texture of a string and its size.
    struct Kept {
        SDL_Texture* texture = nullptr;
        int w = 0;
        int h = 0;
        std::uint8_t alphaMod = 255;
        std::int8_t way = -1;   // how it was last drawn (see Way), -1 never
        bool prepared = false;  // one of the textures made ahead (see Prepare), never destroyed
    };
    /// How a texture is drawn: 0 unscaled, +2 scaled, +1 faded.
    static int Way(bool scaled, bool faded) { return (scaled ? 2 : 0) + (faded ? 1 : 0); }
    struct Rendered {
        SDL_Rect source{0, 0, 0, 0};  // the part of each texture that holds the text
        int width = 0;
        int height = 0;
        unsigned long long lastUsed = 0;
        // A software renderer prepares a texture anew (and allocates) whenever it is drawn
        // scaled after unscaled, faded after opaque, or the other way round. A string drawn
        // in several of these ways (a label whose animated scale passes through 1, or that
        // fades out) gets a texture for each: kept[0] is made with the string.
        Kept kept[4];
        std::int8_t ways[4] = {-1, -1, -1, -1};  // the kept texture of each way
        int slot = -1;
    };

    static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr int kMinPx = 4;
    static constexpr int kMaxPx = 512;

    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// False when the fonts could not be loaded (said once on stderr); nothing is drawn then.
    bool Available() const { return fontsOk; }
    /// Width in pixels of one line of text.
    int Measure(std::string_view text, int px, bool bold);
    /// Width in pixels of the picture SDL_ttf draws of one line, with an outline of
    /// `outlinePx` (kept, as Measure).
    int MeasureLine(std::string_view text, int px, bool bold, int outlinePx);
    /// Distance in pixels from one line to the next.
    int LineSkip(int px, bool bold);
    /// The texture of one line of text in colour `rgb` (0xRRGGBB), drawn with an outline of
    /// `outlinePx` around the glyphs when above 0 (the text then is that much larger on
    /// every side). Null for empty text or when the fonts are missing. Valid until the next
    /// call; the text is the `source` part of the texture.
    /// How the text will be drawn: `scale` × `outputScale` output pixels per font pixel, faded
    /// or not; a new string then gets a kept texture last drawn the same way.
    struct DrawHint {
        float scale = 1.0f;
        float outputScale = 1.0f;
        bool faded = false;
    };
    Rendered* Get(std::string_view text, int px, bool bold, std::uint32_t rgb, int outlinePx,
                  const DrawHint* hint = nullptr);

    /// The texture to draw `r` with, scaled or not, faded or not (made when first needed).
    Kept& TextureToDraw(Rendered& r, bool scaled, bool faded);

    /// SDL_ttf's font at a size (clamped as for Get), weight and outline (0 to 64 pixels);
    /// null when the fonts are missing. Valid until the next call that opens a font.
    TTF_Font* Font(int px, bool bold, int outlinePx);
    /// Whether text is drawn from a glyph atlas instead of these strings' textures (see
    /// Painter): Prepare then makes nothing.
    void DrawsFromGlyphs(bool on) { fromGlyphs = on; }

    /// Makes ahead the textures that new strings take, for a picture `pictureHeight` output
    /// pixels high: for each way of drawing, textures for lines of large text (a greeting
    /// that pops in and fades out, drawn with its outline) and for counts, and for plain
    /// labels small ones, each drawn once in its way (drawing nothing: the texture is clear),
    /// so that the renderer has already made what it makes the first time a texture is drawn
    /// in a way. A game's labels then take these instead of new textures. Does nothing while
    /// the height stays the same; at a new height the earlier ones become ordinary textures.
    /// Call before drawing a frame, with no clipping set.
    void Prepare(int pictureHeight);
    /// Ages the kept strings; call once a frame.
    void EndFrame(unsigned long long frame);
    /// Strings kept, the textures made for them beyond the ones made ahead (in use or spare),
    /// the textures made ahead, and the bytes of all.
    std::size_t TextureCount() const { return live; }
    std::size_t TexturesMade() const { return made; }
    std::size_t TexturesPrepared() const { return prepared; }
    std::size_t TextureBytes() const { return bytes; }
    /// The budget of TextureBytes beyond the textures made ahead.
    static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
    /// Textures made and given back, and pictures written into them, since the cache was made.
    struct Counts {
        std::size_t texturesCreated = 0;
        std::size_t texturesDestroyed = 0;
        std::size_t uploads = 0;
    };
    Counts Made() const { return counts; }
    /// The texture size that holds `n` pixels: exact up to 16, then in eighths of a power of two.
    static int SizeClass(int n);

private:
    struct Entry {
        Rendered r;
        std::string text;
        std::uint64_t hash = 0;
        int px = 0;
        int outlinePx = 0;
        std::uint32_t rgb = 0;
        bool bold = false;
        bool used = false;
    };
    struct Spare {
        Kept kept;
        unsigned long long since = 0;
    };

    static std::uint64_t Hash(std::string_view text, int px, bool bold, std::uint32_t rgb, int outlinePx);
    Entry* Find(std::string_view text, int px, bool bold, std::uint32_t rgb, int outlinePx,
                std::uint64_t hash);
    void Insert(int slot);
    void Remove(int slot);
    /// A texture at least w × h and at most twice as large, last drawn in `way` if there is
    /// one: a spare one, one taken from a string not drawn lately, or a new one of the class
    /// of w × h.
    Kept TextureFor(int w, int h, int keepSlot, int way);
    /// Gives a string's texture back as a spare (or destroys it when there are too many).
    void Release(Entry& e);
    void DestroySpare(std::size_t i);
    /// Destroys a texture, or gives it back as a spare if it is one of those made ahead.
    void Destroy(const Kept& k);
    /// A new texture of exactly w × h.
    Kept NewTexture(int w, int h);
    /// Bytes of the textures beyond the ones made ahead, which the budgets limit.
    std::size_t BudgetedBytes() const { return bytes - preparedBytes; }
    /// Draws the string of `e` into a texture of its size class.
    /// `way` -1: the way of `hint`, drawn unscaled and opaque without one.
    Kept Made(Entry& e, int slot, int way, const DrawHint* hint = nullptr);
    /// A slot for a new string: a free one, else the string drawn longest ago.
    int FreeSlot();
    /// Destroys a texture made by the cache.
    void DestroyTexture(SDL_Texture* t);

    SDL_Renderer* renderer;
    bool fontsOk = false;
    std::vector<unsigned char> regularData;
    std::vector<unsigned char> boldData;
    class Fonts;
    std::unique_ptr<Fonts> fonts;       // SDL_ttf's fonts, opened per size, weight and outline
    std::vector<std::uint32_t> padded;  // a string's picture with its edge repeated, to upload
    Counts counts;
    std::vector<Entry> entries;       // fixed number of slots
    std::vector<std::int32_t> index;  // open addressing over the slots, -1 empty
    std::vector<Spare> spares;        // fixed capacity
    std::size_t live = 0;
    std::size_t made = 0;
    std::size_t prepared = 0;
    std::size_t bytes = 0;
    std::size_t preparedBytes = 0;
    int preparedHeight = 0;  // the picture height the textures made ahead are for
    bool fromGlyphs = false;
    unsigned long long frame = 1;  // the frame being drawn
};
