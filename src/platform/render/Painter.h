#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Math.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/ShapeMemo.h"
#include "platform/render/SpriteShape.h"
#include "platform/render/TextCache.h"
#include "platform/render/TextLayout.h"
#include "platform/video/Letterbox.h"

/// How a turned shape is drawn on a software renderer: from a turned copy kept per angle and
/// size (shapes whose angle changes now and then), or turned as two textured triangles at draw
/// time (shapes that spin every frame, such as particles, whose copies would never be reused).
enum class ShapeTurning { Kept, Free };

/// One drawing call the painter gave the renderer, as a test or a benchmark sees it: what was
/// drawn, where in output pixels, in which colour, and from which texture (null for a fill).
struct PaintCall {
    enum class Kind { Fill, Copy, Turned, Geometry };
    Kind kind = Kind::Fill;
    SDL_Rect dst{0, 0, 0, 0};
    std::uint32_t rgb = 0;  // a fill's colour, or a copy's colour modulation (0xRRGGBB)
    std::uint8_t alpha = 255;
    const SDL_Texture* texture = nullptr;
};

/// What the painter made, gave back and holds, for the budgets and their benchmarks.
struct PaintCounts {
    std::size_t texturesCreated = 0;    // every texture made since the painter was made
    std::size_t texturesDestroyed = 0;  // and given back
    std::size_t uploads = 0;            // pictures written into textures
    std::size_t calls = 0;              // drawing calls given to the renderer
};

/// Engine-internal: draws shapes and text through an SDL renderer, whichever driver SDL chose
/// (software, OpenGL, OpenGL ES), in picture pixels (origin top left, y down). Shapes come
/// from textures generated once per shape, size step and colour and drawn unmodulated, so
/// drawing a sprite is one copy of a ready texture; only an alpha below 1 modulates at draw
/// time. Rounded panels and capsules drawn at rest are nine-sliced: their corners come from a
/// small texture at their own size and the edges and middle are copied unscaled from it, so a
/// panel of any size is drawn without stretching. Opaque fills are written without blending,
/// and fills that cover the whole picture before anything else is drawn (the clear and
/// full-screen backgrounds) are folded into one fill. On a software renderer, which turns
/// slowly, a turned shape is turned once per angle and size by the renderer into a texture of
/// its own and kept. Every cache has a byte budget and says its size.
class Painter {
public:
    explicit Painter(SDL_Renderer* renderer);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    SDL_Renderer* Renderer() const { return renderer; }
    /// Whether `renderer` is SDL's software renderer.
    static bool DrawsInSoftware(SDL_Renderer* renderer);
    /// Starts a frame.
    void BeginFrame(const OutputTransform& transform, int pictureWidth, int pictureHeight);
    /// Ages the texture caches; call after drawing a frame.
    void EndFrame();

    /// The letterbox bars black, the picture in `background`.
    void Clear(Color background);
    /// Writes out what is still held back of the frame (the folded background); called by
    /// EndFrame, and by anyone reading the picture back in between.
    void Flush();
    /// An unrotated rectangle, top-left corner at (x, y).
    void FillRect(float x, float y, float w, float h, Color color);
    /// A shape of `size` picture pixels centred at `centre`, turned `angle` degrees counter-
    /// clockwise, grown outwards by `grow` pixels. `stretch` is the part of `size` that comes
    /// from a passing animation: the texture is made for size ÷ stretch and scaled, so an
    /// animated scale does not make new textures every frame.
    void DrawShape(const ShapeStyle& style, Color color, Vec2 centre, Vec2 size, float angle = 0.0f,
                   float grow = 0.0f, Vec2 stretch = {1.0f, 1.0f}, ShapeMemo* memo = nullptr,
                   ShapeTurning turning = ShapeTurning::Kept);
    /// A laid-out text block whose top-left corner (before turning) is at `origin`; `scale`
    /// picture pixels per font pixel; turned `angle` degrees counter-clockwise about `pivot`;
    /// an outline of `outlinePx` font pixels in `outlineColor` behind the glyphs when above 0.
    void DrawText(const TextBlock& block, int fontPx, Vec2 origin, float scale, float alpha, float angle,
                  Vec2 pivot, int outlinePx = 0, Color outlineColor = {0, 0, 0, 1});

    TextCache& Texts() { return texts; }
    /// Whether text is drawn as copies of glyphs from one atlas (the renderers that batch),
    /// rather than from a texture per string (SDL's software renderer, whose blits of a whole
    /// string beat a copy per letter).
    bool TextFromGlyphs() const { return textFromGlyphs; }
    const GlyphAtlas& Glyphs() const { return glyphs; }
    /// Picture pixels to output pixels.
    float OutputScale() const { return transform.scale; }
    /// Shape pictures kept (nine-slice sources included) and their bytes (the atlas's pages
    /// counted whole), under kShapeBudget.
    std::size_t ShapeTextureCount() const { return shapes.size(); }
    std::size_t ShapeTextureBytes() const { return shapeBytes; }
    /// Pages of the shape atlas (every renderer that batches has one from its first frame).
    std::size_t AtlasPageCount() const { return atlas.size(); }
    /// Whether turned shapes are turned once and kept (on by default with a software renderer,
    /// which turns slowly; other renderers turn at draw time regardless).
    void KeepTurnedCopies(bool on);
    /// Turned copies of shapes kept for the software renderer, and their bytes.
    std::size_t TurnedTextureCount() const { return turnedCount; }
    std::size_t TurnedTextureBytes() const { return turnedBytes; }
    /// Textures of dropped turned copies, kept to take new ones.
    std::size_t SpareTurnedCount() const { return spareTurned.size(); }
    unsigned long long FrameNumber() const { return frame; }
    /// Textures made and given back, pictures uploaded and calls given, shapes' and text's.
    PaintCounts Counts() const;
    /// Whether copies of one texture in a row go to the renderer as one list of triangles
    /// (every renderer but SDL's software one, whose rectangle copies are faster).
    bool Batches() const { return batching; }
    /// Records every drawing call of the following frames into `log` (null stops).
    void RecordCalls(std::vector<PaintCall>* log) { calls = log; }

    /// The texture size step for a wanted size in pixels: exact up to 64, then steps of
    /// about 3 %, so shapes that grow slowly reuse textures.
    static int SizeStep(float px);
    /// Rounds to the nearest integer, halves away from zero (cheaper than std::lround).
    static int Round(float v) { return v >= 0.0f ? static_cast<int>(v + 0.5f) : -static_cast<int>(0.5f - v); }
    /// Bytes of shape pictures kept, for an output of 540 × 960 pixels (a larger output keeps
    /// proportionally more, so it keeps the same shapes).
    static constexpr std::size_t kShapeBudget = std::size_t{12} << 20;

private:
    struct ShapeKey {
        std::uint64_t a;
        std::uint64_t b;
        bool operator==(const ShapeKey&) const = default;
    };
    struct ShapeKeyHash {
        std::size_t operator()(const ShapeKey& k) const {
            return static_cast<std::size_t>(k.a * 0x9E3779B97F4A7C15ull ^
                                            (k.b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full);
        }
    };
    /// A shape texture turned by `angle` degrees and drawn `w` × `h`, as the renderer itself
    /// turns it, in a texture larger by the corners; drawn `offsetX`, `offsetY` pixels from
    /// where the unturned copy would be. At angle 0, the texture only scaled to `w` × `h`.
    struct Turned {
        float angle = 0.0f;
        int w = 0;
        int h = 0;
        SDL_Texture* texture = nullptr;
        int offsetX = 0;
        int offsetY = 0;
        int bytes = 0;
        std::uint8_t alphaMod = 255;
        unsigned long long lastUsed = 0;
        SDL_Rect used{0, 0, 0, 0};  // the part of the texture that holds the copy
        int roomW = 0;              // the texture's own size
        int roomH = 0;
    };
    /// A texture of a dropped turned copy, kept to take a new one.
    struct SpareTexture {
        SDL_Texture* texture = nullptr;
        int w = 0;
        int h = 0;
    };
    struct ShapeTexture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint8_t alphaMod = 255;
        unsigned long long lastUsed = 0;
        std::vector<Turned> turned;
        // A nine-slice source: the corners' size (margin and radius) on each side; 0 otherwise.
        int sliceX = 0;
        int sliceY = 0;
        // In a page of the shape atlas: the page (its texture is `texture`) and the room the
        // picture was given there, whose top-left `width` × `height` pixels hold it; -1 for a
        // texture of its own.
        int page = -1;
        SDL_Rect room{0, 0, 0, 0};
    };
    /// A page of the shape atlas: shelves of rooms for small shapes, filled from the top.
    struct AtlasPage {
        SDL_Texture* texture = nullptr;
        struct Shelf {
            int y = 0;
            int h = 0;
            int x = 0;  // where the next room on the shelf starts
        };
        std::vector<Shelf> shelves;
        int nextY = 0;  // where the next shelf starts
    };

    using ShapeMap = std::unordered_map<ShapeKey, ShapeTexture, ShapeKeyHash>;

    /// The picture of a shape `w` × `h` in `rgb`, grown by `grow` (in quarter pixels), drawn
    /// into a texture with room for its growth and soft edge.
    ShapeTexture* Shape(const ShapeKey& key, const ShapeStyle& style, float w, float h, float grow,
                        std::uint32_t rgb, ShapeMemo* memo);
    ShapeKey KeyOf(const ShapeStyle& style, int w, int h, float grow, std::uint32_t rgb, bool sliced) const;
    /// `tint`: the colour the copy is modulated by (white where shapes carry their colour).
    void Copy(ShapeTexture& shape, std::uint8_t alpha, const SDL_Rect& dst, float angle,
              std::uint32_t tint = 0xFFFFFFu);
    /// A rounded rectangle or capsule at rest drawn at its own size from nine slices; false
    /// when the shape is too small for slicing to gain.
    bool DrawSliced(const ShapeStyle& style, std::uint32_t rgb, std::uint8_t alpha, const SDL_Rect& dst,
                    float grow, ShapeMemo* memo);
    /// Gives back what a shape's picture holds (its room in the atlas, or its texture).
    void ReleaseShape(ShapeTexture& shape);
    /// A room of at least `w` × `h` pixels in the shape atlas for `shape`; false when the atlas
    /// has none (the shape then gets a texture of its own).
    bool PlaceInAtlas(ShapeTexture& shape, int w, int h);
    bool NewAtlasPage();
    /// The part of its texture a shape's picture is in (null: the whole texture).
    static const SDL_Rect* Area(const ShapeTexture& shape, SDL_Rect& area);
    /// Drops shapes not drawn in this frame, the longest undrawn first, until `room` more
    /// bytes fit the budget.
    void DropShapes(std::size_t room);
    /// The shape turned `angle` degrees about the centre of `dst` as two textured triangles.
    void CopyTurnedFree(ShapeTexture& shape, std::uint8_t alpha, const SDL_Rect& dst, float angle);
    /// A string's part of its texture drawn into `dst`, turned `angle` degrees.
    void CopyText(TextCache::Rendered& text, std::uint8_t alpha, const SDL_Rect& dst, float angle);
    /// The shape's copy turned `angle` degrees (or only scaled, at 0) for `dst`, kept or made.
    Turned* TurnedCopy(ShapeTexture& shape, const SDL_Rect& dst, float angle);
    /// Makes `made`'s copy with SDL's renderer, into a render-target texture.
    bool TurnWithSdl(SDL_Texture* texture, Turned& made, const SDL_Rect& inside, float angle);
    void DropTurned(std::vector<Turned>& turned, bool unusedOnly);
    /// Drops copies unused for long, then the least recently drawn until `room` more bytes
    /// fit the budget.
    void DropUnusedTurned(std::size_t room);
    std::vector<Turned>::iterator DropOneTurned(std::vector<Turned>& turned,
                                                std::vector<Turned>::iterator it);
    SpareTexture TakeSpareTurned(int w, int h);
    void GiveSpareTurned(SpareTexture t);
    void DropSpareTurned();
    SDL_Texture* NewTexture(int access, int w, int h);
    void DestroyTexture(SDL_Texture* t);
    /// Gives the renderer a copy of `texture` (or a part of it), noted for RecordCalls.
    void RenderCopy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst, std::uint8_t alpha,
                    std::uint32_t tint = 0xFFFFFFu);
    static SDL_Color Tint(std::uint32_t rgb, std::uint8_t alpha);
    void Note(PaintCall::Kind kind, const SDL_Rect& dst, std::uint32_t rgb, std::uint8_t alpha,
              const SDL_Texture* texture);
    /// Gives the renderer the copies held in the batch, as one list of triangles.
    void FlushBatch();
    /// Adds to the batch the part `src` of `texture` drawn onto the output quad `corners`
    /// (top left, top right, bottom right, bottom left), modulated by `color`.
    void AddQuad(SDL_Texture* texture, const SDL_Rect* src, const SDL_FPoint (&corners)[4], SDL_Color color);
    /// One pass of a piece of text (its outline, or its letters) as copies of glyphs: the line's
    /// top left at `at` font pixels from the block's origin, laid out as SDL_ttf lays out a line.
    void DrawGlyphs(const std::string& text, int fontPx, bool bold, int outlinePx, Vec2 at, SDL_Color color,
                    Vec2 origin, float scale, float angle, Vec2 pivot);
    /// Writes out the held background (see Clear).
    void FlushBackground();
    /// Whether an output rectangle reaches past the output's edges.
    bool OutsideOutput(const SDL_Rect& r) const;
    /// Whether an output rectangle covers the whole picture.
    bool CoversPicture(const SDL_Rect& r) const;
    /// A fill without blending (the draw blend mode is restored after).
    void FillOpaque(const SDL_Rect* r, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    Vec2 ToOutput(Vec2 picture) const {
        return {picture.x * transform.scale + transform.offsetX,
                picture.y * transform.scale + transform.offsetY};
    }

    SDL_Renderer* renderer;
    TextCache texts;
    GlyphAtlas glyphs;
    bool textFromGlyphs = false;
    // Shapes drawn white and tinted by the copy's colour (the renderers that batch, whose
    // copies carry a colour), so one picture serves every colour of a shape.
    bool tinting = false;
    std::vector<std::uint32_t> codepoints;  // of the piece of text being drawn, its glyphs and pens
    std::vector<const GlyphAtlas::Glyph*> glyphRow;
    std::vector<int> pens;
    OutputTransform transform;
    int pictureWidth = 0;
    int pictureHeight = 0;
    ShapeMap shapes;
    // Where copies batch, small shapes share the pages of one atlas, so a power-up's outline,
    // disk and icon are copies of one texture in one batch, and a new size takes a room in a
    // page that is there rather than a texture of its own.
    std::vector<AtlasPage> atlas;
    int atlasSide = 0;                                // a page's side in pixels, for the output's size
    std::vector<std::pair<int, SDL_Rect>> freeRooms;  // rooms given back: page and room
    std::size_t shapeBytes = 0;
    std::size_t shapeBudget = kShapeBudget;  // for the output's size
    std::vector<std::uint32_t> scratch;
    unsigned long long frame = 0;
    unsigned generation = 1;       // grows whenever textures are dropped, which voids every memo
    bool software = false;         // SDL's software renderer: turning a texture is slow there
    bool softwareTurning = false;  // and render targets exist
    bool turnInCache = false;
    std::size_t turnedCount = 0;
    std::size_t turnedBytes = 0;
    std::size_t turnedBudget = 0;  // bytes, for the output's size
    std::vector<SpareTexture> spareTurned;
    std::size_t spareTurnedBytes = 0;
    PaintCounts counts;
    bool batching = false;  // copies of one texture in a row drawn as one list of triangles
    SDL_Texture* batchTexture = nullptr;
    int batchW = 1;
    int batchH = 1;
    std::vector<SDL_Vertex> batchVertices;
    std::vector<int> batchIndices;
    std::vector<PaintCall>* calls = nullptr;
    // The picture's colour while nothing but whole-picture fills has been drawn this frame;
    // written out as one opaque fill before the first other drawing.
    bool backgroundHeld = false;
    float held[3] = {0, 0, 0};
};

namespace PaintColor {
/// 0xRRGGBB of a colour.
std::uint32_t Rgb(Color c);
/// The alpha of a colour as a byte.
std::uint8_t Alpha(Color c);
}  // namespace PaintColor
