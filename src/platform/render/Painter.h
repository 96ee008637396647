#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/render/PixelStore.h"
#include "platform/render/ShapeMemo.h"
#include "platform/render/SoftBlit.h"
#include "platform/render/SpriteShape.h"
#include "platform/render/TextCache.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TurnRaster.h"
#include "platform/video/Letterbox.h"

/// How a turned shape is drawn on a software renderer: from a turned copy kept per angle and
/// size (shapes whose angle changes now and then), or turned as two textured triangles at draw
/// time (shapes that spin every frame, such as particles, whose copies would never be reused).
enum class ShapeTurning { Kept, Free };

/// Who writes the pixels. `Sdl`: every picture is an SDL texture and SDL's renderer draws.
/// `Own` (a software renderer only; otherwise the same as `Sdl`): the pictures are kept in the
/// painter's own pixel storage and drawn by the painter itself, with the SoftBlit kernels, into
/// the surface the renderer draws into, giving the same bytes SDL would write.
enum class PaintBackend { Sdl, Own };

/// Engine-internal: draws shapes and text on an SDL renderer, in picture pixels (origin top
/// left, y down). Shapes come from textures generated once per shape, size step and colour
/// and drawn unmodulated, so drawing a sprite is one copy of a ready texture; only an alpha
/// below 1 modulates at draw time. Opaque fills are written without blending, and fills that
/// cover the whole picture before anything else is drawn (the clear and full-screen
/// backgrounds) are folded into one opaque fill. On a software renderer a turned shape is
/// turned once per angle and size and kept, instead of being turned again every frame.
///
/// With the own back end, whatever is still drawn through SDL (text, turned shapes) is queued
/// by SDL; before the painter writes the surface itself it has SDL run what it queued, so the
/// picture is drawn in the order it was asked for. A frame whose renderer does not draw
/// straight into the given surface (another viewport, scale or target) goes through SDL.
class Painter {
public:
    explicit Painter(SDL_Renderer* renderer, PaintBackend backend = PaintBackend::Sdl);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    SDL_Renderer* Renderer() const { return renderer; }
    /// Whether `renderer` is SDL's software renderer, which draws into a surface (the own back
    /// end writes that surface).
    static bool DrawsInSoftware(SDL_Renderer* renderer);
    /// `Own` when the pictures are kept in the painter's own storage.
    PaintBackend Backend() const { return ownPixels ? PaintBackend::Own : PaintBackend::Sdl; }
    /// Starts a frame. `surface`: the surface the software renderer draws into now (a window's
    /// changes when it is resized), which the own back end writes; null draws through SDL.
    void BeginFrame(const OutputTransform& transform, int pictureWidth, int pictureHeight,
                    SDL_Surface* surface = nullptr);
    /// Whether this frame is written by the painter itself.
    bool DrawsItself() const { return own; }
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
    /// Picture pixels to output pixels.
    float OutputScale() const { return transform.scale; }
    std::size_t ShapeTextureCount() const { return shapes.size(); }
    /// Whether turned shapes are turned once and kept (on by default with a software renderer,
    /// which turns slowly; other renderers turn at draw time regardless).
    void KeepTurnedCopies(bool on);
    /// Turned copies of shapes kept for the software renderer, and their bytes.
    std::size_t TurnedTextureCount() const { return turnedCount; }
    std::size_t TurnedTextureBytes() const { return turnedBytes; }
    /// Textures of dropped turned copies, kept to take new ones.
    std::size_t SpareTurnedCount() const { return spareTurned.size(); }
    unsigned long long FrameNumber() const { return frame; }

    /// The texture size step for a wanted size in pixels: exact up to 64, then steps of
    /// about 3 %, so shapes that grow slowly reuse textures.
    static int SizeStep(float px);
    /// Rounds to the nearest integer, halves away from zero (cheaper than std::lround).
    static int Round(float v) { return v >= 0.0f ? static_cast<int>(v + 0.5f) : -static_cast<int>(0.5f - v); }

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
    /// would turn it, in a texture larger by the corners; drawn `offsetX`, `offsetY` pixels
    /// from where the unturned copy would be. At angle 0, the texture only scaled to `w` × `h`.
    struct Turned {
        float angle = 0.0f;
        int w = 0;
        int h = 0;
        SDL_Texture* texture = nullptr;  // or, on the own back end:
        int offsetX = 0;
        int offsetY = 0;
        int bytes = 0;
        std::uint8_t alphaMod = 255;
        unsigned long long lastUsed = 0;
        SDL_Rect used{0, 0, 0, 0};  // the part of the texture that holds the copy
        int roomW = 0;              // the texture's own size
        int roomH = 0;
        std::uint32_t* pixels = nullptr;  // roomW × roomH, in `store`
    };
    /// A texture of a dropped turned copy, kept to take a new one.
    struct SpareTexture {
        SDL_Texture* texture = nullptr;
        int w = 0;
        int h = 0;
    };
    struct ShapeTexture {
        SDL_Texture* texture = nullptr;   // own back end: made only when SDL must draw it
        std::uint32_t* pixels = nullptr;  // own back end: width × height, in `store`
        int width = 0;
        int height = 0;
        std::uint8_t alphaMod = 255;
        unsigned long long lastUsed = 0;
        std::vector<Turned> turned;
    };

    using ShapeMap = std::unordered_map<ShapeKey, ShapeTexture, ShapeKeyHash>;

    ShapeTexture* Shape(const ShapeStyle& style, int w, int h, float grow, std::uint32_t rgb,
                        ShapeMemo* memo);
    void Copy(ShapeTexture& shape, std::uint8_t alpha, const SDL_Rect& dst, float angle);
    /// The shape's SDL texture, made from its pixels when it has none yet; null when it cannot be.
    SDL_Texture* SdlTexture(ShapeTexture& shape);
    /// An entry for a new shape: a spare one, or a new one when none is left.
    ShapeTexture& NewEntry(const ShapeKey& key);
    /// Takes a dropped shape's entry back as a spare, empty.
    void GiveSpareEntry(ShapeMap::node_type node);
    /// Gives back what a shape's picture holds.
    void ReleaseShape(ShapeTexture& shape);
    /// The surface to write, with everything SDL has queued drawn first.
    const PixelView& OwnTarget();
    /// Marks that SDL was given drawing that it may hold queued.
    void DrewThroughSdl() { sdlQueued = true; }
    /// A string's part of its texture drawn into `dst`, turned `angle` degrees.
    void CopyText(TextCache::Rendered& text, std::uint8_t alpha, const SDL_Rect& dst, float angle);
    /// The shape turned `angle` degrees about the centre of `dst` as two textured triangles.
    void CopyTurnedFree(ShapeTexture& shape, std::uint8_t alpha, const SDL_Rect& dst, float angle);
    /// The shape's copy turned `angle` degrees (or only scaled, at 0) for `dst`, kept or made.
    Turned* TurnedCopy(ShapeTexture& shape, const SDL_Rect& dst, float angle);
    /// Makes `made`'s copy with SDL's renderer, into a render-target texture.
    bool TurnWithSdl(SDL_Texture* texture, Turned& made, const SDL_Rect& inside, float angle);
    /// How textures made now sample when scaled, for the turning.
    TurnRaster::Sampling Sampling() const {
        return linear ? TurnRaster::Sampling::Linear : TurnRaster::Sampling::Nearest;
    }
    void DropTurned(std::vector<Turned>& turned, bool unusedOnly);
    /// Drops copies unused for long, then the least recently drawn until `room` more bytes
    /// fit the budget.
    void DropUnusedTurned(std::size_t room);
    std::vector<Turned>::iterator DropOneTurned(std::vector<Turned>& turned,
                                                std::vector<Turned>::iterator it);
    SpareTexture TakeSpareTurned(int w, int h);
    void GiveSpareTurned(SpareTexture t);
    void DropSpareTurned();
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
    bool ownPixels = false;  // the own back end: pictures in `store`
    std::unique_ptr<PixelStore> store;
    TurnRaster turner;
    bool linear = false;  // textures made now scale with filtering (the scale quality)
    // This frame: written by the painter into `target`, inside `clip` (the renderer's clip).
    bool own = false;
    PixelView target;
    PixelRect clip;
    bool sdlQueued = false;  // drawing given to SDL since SDL last ran its queue
    TextCache texts;
    OutputTransform transform;
    int pictureWidth = 0;
    int pictureHeight = 0;
    ShapeMap shapes;
    std::vector<ShapeMap::node_type> spareEntries;  // made ahead, and given back by dropped shapes
    std::vector<std::vector<Turned>> spareTurnedLists;
    std::vector<std::uint32_t> scratch;
    unsigned long long frame = 0;
    unsigned generation = 1;       // grows whenever textures are dropped, which voids every memo
    bool softwareTurning = false;  // turning a texture is slow there, and render targets exist
    bool turnInCache = false;
    std::size_t turnedCount = 0;
    std::size_t turnedBytes = 0;
    std::size_t turnedBudget = 0;  // bytes, for the output's size
    std::vector<SpareTexture> spareTurned;
    std::size_t spareTurnedBytes = 0;
    // The picture's colour while nothing but whole-picture fills has been drawn this frame;
    // written out as one opaque fill before the first other drawing.
    bool backgroundHeld = false;
    std::uint8_t held[3] = {0, 0, 0};
};

namespace PaintColor {
/// 0xRRGGBB of a colour.
std::uint32_t Rgb(Color c);
/// The alpha of a colour as a byte.
std::uint8_t Alpha(Color c);
}  // namespace PaintColor
