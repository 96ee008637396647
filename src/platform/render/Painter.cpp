#include "platform/render/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/ShapeRaster.h"
#include "platform/render/SoftStretch.h"

namespace {
constexpr std::size_t kMaxShapeTextures = 1536;
constexpr unsigned long long kKeepFrames = 240;
// A shape texture not drawn for this many frames may take the picture of a new shape of its size.
constexpr unsigned long long kStaleFrames = 60;
constexpr int kMaxTextureSide = 4096;
// Turned copies kept beyond this many bytes per 540 x 960 output pixels (so a larger output
// keeps as many angles) are dropped once they are not drawn in a frame. The box turns by
// every hit; the few angles it walks between stay kept.
constexpr std::size_t kTurnedBudgetBytes = 4u << 20;
constexpr double kTurnedBudgetPixels = 540.0 * 960.0;
// A turned copy not drawn for this many frames is dropped.
constexpr unsigned long long kTurnedKeepFrames = 3600;
// Textures of dropped copies kept for new ones: at most this many, and a quarter of the
// budget's bytes.
constexpr std::size_t kSpareTurnedCount = 64;
constexpr std::size_t kSpareTurnedShare = 4;
// Room for this many turned copies of a shape when its first is made (a box walks angles).
constexpr std::size_t kTurnedPerShape = 16;
// Entries for new shapes and lists for turned copies made ahead, so that a shape new in the
// middle of a game makes nothing on the heap. Entries of dropped shapes come back to these.
constexpr std::size_t kSpareEntries = kMaxShapeTextures + 256;
constexpr std::size_t kSpareTurnedLists = 128;
// The own back end's storage for pictures: reserved at once and touched only as far as
// pictures reach, so its size is address room, not memory in use. Pictures that do not fit go
// to SDL textures.
constexpr std::size_t kStorePixels = std::size_t{16} << 20;
constexpr std::size_t kStoreRuns = 4 * kMaxShapeTextures;

/// a × b ÷ 255 in whole numbers, as the software renderer blends.
unsigned MulDiv255(unsigned a, unsigned b) {
    return a * b / 255u;
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

std::uint32_t PaintColor::Rgb(Color c) {
    return (static_cast<std::uint32_t>(Byte(c.r)) << 16) | (static_cast<std::uint32_t>(Byte(c.g)) << 8) |
           Byte(c.b);
}

std::uint8_t PaintColor::Alpha(Color c) {
    return Byte(c.a);
}

bool Painter::DrawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Painter::Painter(SDL_Renderer* r, PaintBackend backend)
    : renderer(r),
      texts(r, backend == PaintBackend::Own && DrawsInSoftware(r) ? TextStore::Pixels : TextStore::Textures) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const bool software = DrawsInSoftware(renderer);
    softwareTurning = software && SDL_RenderTargetSupported(renderer) == SDL_TRUE;
    turnInCache = softwareTurning;
    spareTurned.reserve(kSpareTurnedCount);
    ownPixels = backend == PaintBackend::Own && software;
    shapes.reserve(2 * kMaxShapeTextures + kSpareEntries);
    spareEntries.reserve(2 * kMaxShapeTextures + kSpareEntries);
    for (std::size_t i = 0; i < kSpareEntries; ++i) {
        shapes.emplace(ShapeKey{~0ull, i}, ShapeTexture{});
        spareEntries.push_back(shapes.extract(ShapeKey{~0ull, i}));
    }
    spareTurnedLists.reserve(2 * kSpareTurnedLists);
    for (std::size_t i = 0; i < kSpareTurnedLists; ++i) {
        spareTurnedLists.emplace_back();
        spareTurnedLists.back().reserve(kTurnedPerShape);
    }
    linear = SoftStretch::TexturesScaleLinearly();
    if (ownPixels) store = std::make_unique<PixelStore>(kStorePixels, kStoreRuns);
}

void Painter::KeepTurnedCopies(bool on) {
    turnInCache = on && softwareTurning;
    if (!turnInCache) {
        for (auto& [k, s] : shapes) DropTurned(s.turned, false);
        DropSpareTurned();
    }
}

Painter::~Painter() {
    for (auto& [k, s] : shapes) {
        DropTurned(s.turned, false);
        ReleaseShape(s);
    }
    DropSpareTurned();
}

Painter::ShapeTexture& Painter::NewEntry(const ShapeKey& key) {
    if (spareEntries.empty()) return shapes[key];
    ShapeMap::node_type node = std::move(spareEntries.back());
    spareEntries.pop_back();
    node.key() = key;
    return shapes.insert(std::move(node)).position->second;
}

void Painter::GiveSpareEntry(ShapeMap::node_type node) {
    ShapeTexture& t = node.mapped();
    // Its list of turned copies goes to the spares, so that the entry comes back empty.
    if (t.turned.capacity() > 0 && spareTurnedLists.size() < spareTurnedLists.capacity()) {
        t.turned.clear();
        spareTurnedLists.push_back(std::move(t.turned));
    }
    t = ShapeTexture{};
    if (spareEntries.size() < spareEntries.capacity()) spareEntries.push_back(std::move(node));
}

void Painter::ReleaseShape(ShapeTexture& shape) {
    if (shape.texture != nullptr) SDL_DestroyTexture(shape.texture);
    if (shape.pixels != nullptr) {
        store->Give(shape.pixels,
                    static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height));
    }
    shape.texture = nullptr;
    shape.pixels = nullptr;
}

SDL_Texture* Painter::SdlTexture(ShapeTexture& shape) {
    if (shape.texture != nullptr || shape.pixels == nullptr) return shape.texture;
    shape.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                      shape.width, shape.height);
    if (shape.texture == nullptr) return nullptr;
    SDL_UpdateTexture(shape.texture, nullptr, shape.pixels, shape.width * 4);
    SDL_SetTextureBlendMode(shape.texture, SDL_BLENDMODE_BLEND);
    shape.alphaMod = 255;
    return shape.texture;
}

const PixelView& Painter::OwnTarget() {
    if (sdlQueued) {
        SDL_RenderFlush(renderer);
        sdlQueued = false;
    }
    return target;
}

int Painter::SizeStep(float px) {
    const int n = std::clamp(Round(px), 1, kMaxTextureSide);
    if (n <= 64) return n;
    int step = 1;
    while ((n / step) >= 64) step *= 2;  // 64..127 by 2, 128..255 by 4, ...
    step /= 2;
    return std::max(step, 1) *
           static_cast<int>(std::lround(static_cast<float>(n) / static_cast<float>(std::max(step, 1))));
}

void Painter::BeginFrame(const OutputTransform& t, int w, int h, SDL_Surface* surface) {
    transform = t;
    pictureWidth = w;
    pictureHeight = h;
    ++frame;
    backgroundHeld = false;
    // The own back end writes the surface only where the renderer maps its output one to one
    // onto it; anything else is left to SDL.
    own = false;
    if (ownPixels && surface != nullptr && SoftBlit::Supports(surface->format->format) &&
        !SDL_MUSTLOCK(surface) && SDL_GetRenderTarget(renderer) == nullptr && t.outputWidth == surface->w &&
        t.outputHeight == surface->h) {
        SDL_Rect viewport{0, 0, 0, 0};
        SDL_RenderGetViewport(renderer, &viewport);
        float sx = 0.0f, sy = 0.0f;
        SDL_RenderGetScale(renderer, &sx, &sy);
        own = viewport.x == 0 && viewport.y == 0 && viewport.w == surface->w && viewport.h == surface->h &&
              sx == 1.0f && sy == 1.0f;
    }
    if (own) {
        target = {static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
        clip = {0, 0, surface->w, surface->h};
        sdlQueued = true;  // whatever was drawn before this frame
    }
    texts.Prepare(std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * t.scale))));
    turnedBudget = std::max(kTurnedBudgetBytes,
                            static_cast<std::size_t>(
                                static_cast<double>(kTurnedBudgetBytes) * static_cast<double>(t.outputWidth) *
                                static_cast<double>(t.outputHeight) / kTurnedBudgetPixels));
    const bool letterboxed = t.offsetX > 0.5f || t.offsetY > 0.5f;
    if (letterboxed) {
        const SDL_Rect picture{static_cast<int>(std::lround(t.offsetX)),
                               static_cast<int>(std::lround(t.offsetY)),
                               static_cast<int>(std::lround(static_cast<float>(w) * t.scale)),
                               static_cast<int>(std::lround(static_cast<float>(h) * t.scale))};
        SDL_RenderSetClipRect(renderer, nullptr);
        if (own) {
            // SDL's clear ignores the clip; its clipping of later drawing to the picture is the
            // picture's rectangle within the output.
            SoftBlit::FillOpaque(OwnTarget(), clip, clip, 0, 0, 0);
            const int x0 = std::max(picture.x, 0), y0 = std::max(picture.y, 0);
            clip = {x0, y0, std::max(std::min(picture.x + picture.w, target.width) - x0, 0),
                    std::max(std::min(picture.y + picture.h, target.height) - y0, 0)};
        } else {
            DrewThroughSdl();
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        SDL_RenderSetClipRect(renderer, &picture);
    } else {
        SDL_RenderSetClipRect(renderer, nullptr);
    }
}

void Painter::EndFrame() {
    Flush();
    texts.EndFrame(frame);
    if (turnedBytes > turnedBudget || frame % kTurnedKeepFrames == 0) DropUnusedTurned(0);
    if (shapes.size() <= kMaxShapeTextures) return;
    ++generation;
    for (auto it = shapes.begin(); it != shapes.end();) {
        if (it->second.lastUsed + kKeepFrames < frame ||
            (shapes.size() > 2 * kMaxShapeTextures && it->second.lastUsed < frame)) {
            DropTurned(it->second.turned, false);
            ReleaseShape(it->second);
            const auto next = std::next(it);
            GiveSpareEntry(shapes.extract(it));
            it = next;
        } else {
            ++it;
        }
    }
}

void Painter::Clear(Color background) {
    // Held back: full-screen backgrounds drawn next fold into it (see FillRect).
    backgroundHeld = true;
    held[0] = Byte(background.r);
    held[1] = Byte(background.g);
    held[2] = Byte(background.b);
}

void Painter::Flush() {
    if (!backgroundHeld) return;
    backgroundHeld = false;
    FillOpaque(nullptr, held[0], held[1], held[2]);
}

void Painter::FillOpaque(const SDL_Rect* r, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Blending at full opacity gives the same pixels, one by one; without it the fill is a
    // plain write of rows.
    if (own) {
        SoftBlit::FillOpaque(
            OwnTarget(), clip,
            r != nullptr ? PixelRect{r->x, r->y, r->w, r->h} : PixelRect{0, 0, target.width, target.height},
            red, green, blue);
        return;
    }
    DrewThroughSdl();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, red, green, blue, 255);
    SDL_RenderFillRect(renderer, r);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

bool Painter::OutsideOutput(const SDL_Rect& r) const {
    return r.x < 0 || r.y < 0 || r.x + r.w > transform.outputWidth || r.y + r.h > transform.outputHeight;
}

bool Painter::CoversPicture(const SDL_Rect& r) const {
    const bool letterboxed = transform.offsetX > 0.5f || transform.offsetY > 0.5f;
    int px = 0, py = 0, pw = transform.outputWidth, ph = transform.outputHeight;
    if (letterboxed || pw <= 0 || ph <= 0) {
        px = static_cast<int>(std::lround(transform.offsetX));
        py = static_cast<int>(std::lround(transform.offsetY));
        pw = static_cast<int>(std::lround(static_cast<float>(pictureWidth) * transform.scale));
        ph = static_cast<int>(std::lround(static_cast<float>(pictureHeight) * transform.scale));
    }
    return r.x <= px && r.y <= py && r.x + r.w >= px + pw && r.y + r.h >= py + ph;
}

void Painter::FillRect(float x, float y, float w, float h, Color color) {
    const std::uint8_t a = PaintColor::Alpha(color);
    if (a == 0 || w <= 0.0f || h <= 0.0f) return;
    const Vec2 p0 = ToOutput({x, y});
    const Vec2 p1 = ToOutput({x + w, y + h});
    const int x0 = static_cast<int>(std::lround(p0.x)), y0 = static_cast<int>(std::lround(p0.y));
    const SDL_Rect r{x0, y0, static_cast<int>(std::lround(p1.x)) - x0,
                     static_cast<int>(std::lround(p1.y)) - y0};
    if (r.w <= 0 || r.h <= 0) return;
    const std::uint8_t rgb[3] = {Byte(color.r), Byte(color.g), Byte(color.b)};
    if (backgroundHeld && CoversPicture(r)) {
        // Every pixel of the picture still has the held colour, so blending over all of them
        // is blending over that one colour, with the software renderer's own arithmetic.
        for (int c = 0; c < 3; ++c) {
            held[c] = static_cast<std::uint8_t>(MulDiv255(255u - a, held[c]) + MulDiv255(rgb[c], a));
        }
        return;
    }
    Flush();
    if (a == 255) {
        FillOpaque(&r, rgb[0], rgb[1], rgb[2]);
        return;
    }
    if (own) {
        SoftBlit::FillBlend(OwnTarget(), clip, {r.x, r.y, r.w, r.h}, rgb[0], rgb[1], rgb[2], a);
        return;
    }
    DrewThroughSdl();
    SDL_SetRenderDrawColor(renderer, rgb[0], rgb[1], rgb[2], a);
    SDL_RenderFillRect(renderer, &r);
}

Painter::ShapeTexture* Painter::Shape(const ShapeStyle& style, int w, int h, float grow, std::uint32_t rgb,
                                      ShapeMemo* memo) {
    const auto growQ = static_cast<std::uint64_t>(std::clamp(Round(grow * 4.0f), 0, 65535));
    const auto roundQ = static_cast<std::uint64_t>(std::clamp(Round(style.roundness * 100.0f), 0, 255));
    const auto ringQ = static_cast<std::uint64_t>(std::clamp(Round(style.ringThickness * 100.0f), 0, 255));
    const ShapeKey key{static_cast<std::uint64_t>(style.shape) | (roundQ << 8) | (ringQ << 16) |
                           (growQ << 24) | (static_cast<std::uint64_t>(rgb & 0xFFFFFFu) << 40),
                       static_cast<std::uint64_t>(w) | (static_cast<std::uint64_t>(h) << 16)};
    if (memo != nullptr && memo->generation == generation && memo->a == key.a && memo->b == key.b) {
        auto* known = static_cast<ShapeTexture*>(memo->texture);
        known->lastUsed = frame;
        return known;
    }
    auto remember = [&](ShapeTexture* t) {
        if (memo != nullptr) *memo = {key.a, key.b, t, generation};
        return t;
    };
    auto it = shapes.find(key);
    if (it != shapes.end()) {
        it->second.lastUsed = frame;
        return remember(&it->second);
    }
    const float g = static_cast<float>(growQ) / 4.0f;
    const int margin = static_cast<int>(std::ceil(g)) + 1;  // room for the growth and the soft edge
    const int texW = std::min(w + 2 * margin, kMaxTextureSide),
              texH = std::min(h + 2 * margin, kMaxTextureSide);
    auto draw = [&](ShapeTexture& t) {
        if (t.pixels != nullptr) {
            ShapeRaster::Rasterize(style, static_cast<float>(w), static_cast<float>(h), g, texW, texH, rgb,
                                   t.pixels);
            if (t.texture != nullptr) SDL_UpdateTexture(t.texture, nullptr, t.pixels, texW * 4);
        } else {
            ShapeRaster::Rasterize(style, static_cast<float>(w), static_cast<float>(h), g, texW, texH, rgb,
                                   scratch);
            SDL_UpdateTexture(t.texture, nullptr, scratch.data(), texW * 4);
        }
    };
    // A texture of the same size that has not been drawn for a while takes the new picture:
    // shapes that animate through sizes and colours would otherwise make new textures all
    // game long. Its entry moves to the new key, and every memo is voided.
    auto stale = shapes.end();
    for (auto s = shapes.begin(); s != shapes.end(); ++s) {
        const ShapeTexture& t = s->second;
        if (t.width == texW && t.height == texH && t.lastUsed + kStaleFrames < frame &&
            (stale == shapes.end() || t.lastUsed < stale->second.lastUsed))
            stale = s;
    }
    if (stale != shapes.end()) {
        auto node = shapes.extract(stale);
        node.key() = key;
        ShapeTexture& entry = shapes.insert(std::move(node)).position->second;
        DropTurned(entry.turned, false);
        draw(entry);
        entry.lastUsed = frame;
        ++generation;
        return remember(&entry);
    }
    // The own back end keeps the picture in its storage; one that does not fit becomes a texture.
    std::uint32_t* pixels =
        ownPixels ? store->Take(static_cast<std::size_t>(texW) * static_cast<std::size_t>(texH)) : nullptr;
    SDL_Texture* texture = nullptr;
    if (pixels == nullptr) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, texW, texH);
        if (texture == nullptr) return nullptr;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    ShapeTexture& entry = NewEntry(key);
    entry.texture = texture;
    entry.pixels = pixels;
    entry.width = texW;
    entry.height = texH;
    entry.lastUsed = frame;
    draw(entry);
    return remember(&entry);
}

void Painter::Copy(ShapeTexture& shape, std::uint8_t alpha, const SDL_Rect& dst, float angle) {
    Flush();
    // Turns pile up (a box turned by every hit): a whole turn more is the same picture and
    // the same kept copy.
    if (std::fabs(angle) >= 360.0f) angle = std::fmod(angle, 360.0f);
    const bool turning = std::fabs(angle) >= 0.01f;
    const bool scaled = dst.w != shape.width || dst.h != shape.height;
    // The software renderer scales a copy that reaches past the picture's edge through a new
    // picture of its own every time; the scaled copy is kept instead, made the same way, as
    // turned copies are.
    const bool kept = turnInCache && (turning || (scaled && OutsideOutput(dst)));
    if (own && shape.pixels != nullptr) {
        if (kept) {
            if (Turned* t = TurnedCopy(shape, dst, turning ? angle : 0.0f)) {
                SoftBlit::CopyBlend(OwnTarget(), clip, {t->pixels, t->used.w, t->used.h, t->roomW},
                                    {0, 0, t->used.w, t->used.h},
                                    {dst.x + t->offsetX, dst.y + t->offsetY, t->used.w, t->used.h}, alpha);
                return;
            }
        } else if (!turning) {
            // A copy stretched with filtering that finds no room goes through SDL.
            if (SoftStretch::CopyPicture(OwnTarget(), clip,
                                         {shape.pixels, shape.width, shape.height, shape.width},
                                         {dst.x, dst.y, dst.w, dst.h}, alpha, linear, *store))
                return;
        }
    }
    // Through SDL: always on the SDL back end; on the own one for what it does not draw itself
    // (and in frames it leaves to SDL, whose kept copies are the painter's, not SDL's).
    SDL_Texture* texture = SdlTexture(shape);
    if (texture == nullptr) return;
    DrewThroughSdl();
    if (kept && !ownPixels) {
        if (Turned* t = TurnedCopy(shape, dst, turning ? angle : 0.0f)) {
            if (alpha != t->alphaMod) {
                SDL_SetTextureAlphaMod(t->texture, alpha);
                t->alphaMod = alpha;
            }
            const SDL_Rect at{dst.x + t->offsetX, dst.y + t->offsetY, t->used.w, t->used.h};
            SDL_RenderCopy(renderer, t->texture, &t->used, &at);
            return;
        }
    }
    if (alpha != shape.alphaMod) {
        SDL_SetTextureAlphaMod(texture, alpha);
        shape.alphaMod = alpha;
    }
    if (!turning) {
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
    } else {
        SDL_RenderCopyEx(renderer, texture, nullptr, &dst, -static_cast<double>(angle), nullptr,
                         SDL_FLIP_NONE);
    }
}

Painter::Turned* Painter::TurnedCopy(ShapeTexture& shape, const SDL_Rect& dst, float angle) {
    std::vector<Turned>& turned = shape.turned;
    for (Turned& t : turned) {
        if (t.angle == angle && t.w == dst.w && t.h == dst.h) {
            t.lastUsed = frame;
            return &t;
        }
    }
    // Turned (or only scaled, at angle 0) as the renderer itself turns, into a clear picture
    // with room for the corners: without blending, the picture receives exactly the pixels the
    // renderer would have blended into the output, so drawing it later gives the same output.
    const bool turning = angle != 0.0f;
    const double rad = static_cast<double>(angle) * static_cast<double>(kPi) / 180.0;
    const double c = std::fabs(std::cos(rad)), sn = std::fabs(std::sin(rad));
    const int w = static_cast<int>(std::ceil(dst.w * c + dst.h * sn)) + 4;
    const int h = static_cast<int>(std::ceil(dst.w * sn + dst.h * c)) + 4;
    const int marginX = turning ? std::max((w - dst.w + 1) / 2, 0) : 0;
    const int marginY = turning ? std::max((h - dst.h + 1) / 2, 0) : 0;
    const int texW = dst.w + 2 * marginX, texH = dst.h + 2 * marginY;
    if (texW > kMaxTextureSide || texH > kMaxTextureSide) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(texW) * static_cast<std::size_t>(texH) * 4;
    if (turnedBytes + bytes > turnedBudget) DropUnusedTurned(bytes);
    // A shape's list holds so many copies: the one drawn longest ago makes room, unless every
    // one is in this frame's picture.
    if (turned.size() == kTurnedPerShape) {
        auto oldest = turned.end();
        for (auto t = turned.begin(); t != turned.end(); ++t) {
            if (t->lastUsed != frame && (oldest == turned.end() || t->lastUsed < oldest->lastUsed))
                oldest = t;
        }
        if (oldest == turned.end()) return nullptr;
        DropOneTurned(turned, oldest);
    }
    const SDL_Rect inside{marginX, marginY, dst.w, dst.h};
    Turned made{angle, dst.w, dst.h, nullptr, -marginX, -marginY, 0, 255, frame, SDL_Rect{0, 0, texW, texH},
                texW,  texH};
    if (ownPixels) {
        made.pixels = store->Take(static_cast<std::size_t>(texW) * static_cast<std::size_t>(texH));
        if (made.pixels == nullptr) return nullptr;
        turner.Turn({made.pixels, texW, texH, texW}, {shape.pixels, shape.width, shape.height, shape.width},
                    {inside.x, inside.y, inside.w, inside.h}, turning ? -static_cast<double>(angle) : 0.0,
                    Sampling());
    } else if (!TurnWithSdl(shape.texture, made, inside, angle)) {
        return nullptr;
    }
    if (turned.capacity() == 0) {
        if (!spareTurnedLists.empty()) {
            turned.swap(spareTurnedLists.back());
            spareTurnedLists.pop_back();
        } else {
            turned.reserve(kTurnedPerShape);
        }
    }
    made.bytes =
        static_cast<int>(static_cast<std::size_t>(made.roomW) * static_cast<std::size_t>(made.roomH) * 4);
    turned.push_back(made);
    turnedBytes += static_cast<std::size_t>(made.bytes);
    ++turnedCount;
    return &turned.back();
}

bool Painter::TurnWithSdl(SDL_Texture* texture, Turned& made, const SDL_Rect& inside, float angle) {
    // The texture of a dropped copy that is large enough, drawn from its top-left corner
    // (a one-to-one copy of a part of a texture gives the same pixels as of a whole one), or
    // a new one.
    const int texW = made.used.w, texH = made.used.h;
    SpareTexture room = TakeSpareTurned(texW, texH);
    if (room.texture == nullptr) {
        room.texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, texW, texH);
        room.w = texW;
        room.h = texH;
    }
    SDL_Texture* into = room.texture;
    if (into == nullptr) return false;
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, into) != 0) {
        SDL_DestroyTexture(into);
        return false;
    }
    SDL_SetTextureAlphaMod(into, 255);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    std::uint8_t alphaBefore = 255;
    SDL_GetTextureAlphaMod(texture, &alphaBefore);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    if (angle != 0.0f) {
        SDL_RenderCopyEx(renderer, texture, nullptr, &inside, -static_cast<double>(angle), nullptr,
                         SDL_FLIP_NONE);
    } else {
        SDL_RenderCopy(renderer, texture, nullptr, &inside);
    }
    SDL_SetRenderTarget(renderer, before);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, alphaBefore);
    SDL_SetTextureBlendMode(into, SDL_BLENDMODE_BLEND);
    made.texture = into;
    made.roomW = room.w;
    made.roomH = room.h;
    return true;
}

void Painter::DropTurned(std::vector<Turned>& turned, bool unusedOnly) {
    for (auto it = turned.begin(); it != turned.end();) {
        // Unused for a long while; the budget is kept by DropUnusedTurned, oldest first.
        const bool keep = unusedOnly && (it->lastUsed == frame || it->lastUsed + kTurnedKeepFrames > frame);
        if (keep) {
            ++it;
            continue;
        }
        it = DropOneTurned(turned, it);
    }
}

std::vector<Painter::Turned>::iterator Painter::DropOneTurned(std::vector<Turned>& turned,
                                                              std::vector<Turned>::iterator it) {
    if (it->pixels != nullptr) {
        store->Give(it->pixels, static_cast<std::size_t>(it->roomW) * static_cast<std::size_t>(it->roomH));
    } else {
        GiveSpareTurned({it->texture, it->roomW, it->roomH});
    }
    turnedBytes -= static_cast<std::size_t>(it->bytes);
    --turnedCount;
    return turned.erase(it);
}

Painter::SpareTexture Painter::TakeSpareTurned(int w, int h) {
    // The smallest that holds w x h, and not much larger, so a small copy does not keep a
    // large texture.
    std::size_t best = spareTurned.size();
    for (std::size_t i = 0; i < spareTurned.size(); ++i) {
        const SpareTexture& s = spareTurned[i];
        if (s.w < w || s.h < h || static_cast<long>(s.w) * s.h * 2 > static_cast<long>(w) * h * 3) continue;
        if (best == spareTurned.size() ||
            static_cast<long>(s.w) * s.h < static_cast<long>(spareTurned[best].w) * spareTurned[best].h)
            best = i;
    }
    if (best == spareTurned.size()) return {};
    const SpareTexture taken = spareTurned[best];
    spareTurned[best] = spareTurned.back();
    spareTurned.pop_back();
    spareTurnedBytes -= static_cast<std::size_t>(taken.w) * static_cast<std::size_t>(taken.h) * 4;
    return taken;
}

void Painter::GiveSpareTurned(SpareTexture t) {
    const std::size_t bytes = static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h) * 4;
    if (spareTurned.size() == spareTurned.capacity() ||
        spareTurnedBytes + bytes > turnedBudget / kSpareTurnedShare) {
        SDL_DestroyTexture(t.texture);
        return;
    }
    spareTurned.push_back(t);
    spareTurnedBytes += bytes;
}

void Painter::DropSpareTurned() {
    for (const SpareTexture& s : spareTurned) SDL_DestroyTexture(s.texture);
    spareTurned.clear();
    spareTurnedBytes = 0;
}

void Painter::DropUnusedTurned(std::size_t room) {
    if (turnedCount == 0) return;
    for (auto& [k, s] : shapes) {
        if (!s.turned.empty()) DropTurned(s.turned, true);
    }
    // Over the budget (with `room` more to come): the copies drawn longest ago go first, so
    // the angles a box walks between stay kept as far as the budget holds them.
    while (turnedBytes + room > turnedBudget) {
        std::vector<Turned>* oldestList = nullptr;
        std::size_t oldest = 0;
        for (auto& [k, s] : shapes) {
            for (std::size_t i = 0; i < s.turned.size(); ++i) {
                const Turned& t = s.turned[i];
                if (t.lastUsed == frame) continue;
                if (oldestList == nullptr || t.lastUsed < (*oldestList)[oldest].lastUsed) {
                    oldestList = &s.turned;
                    oldest = i;
                }
            }
        }
        if (oldestList == nullptr) break;  // every copy is in this frame's picture
        DropOneTurned(*oldestList, oldestList->begin() + static_cast<std::ptrdiff_t>(oldest));
    }
}

void Painter::DrawShape(const ShapeStyle& style, Color color, Vec2 centre, Vec2 size, float angle, float grow,
                        Vec2 stretch, ShapeMemo* memo, ShapeTurning turning) {
    const std::uint8_t alpha = PaintColor::Alpha(color);
    if (alpha == 0) return;
    const float s = transform.scale;
    const Vec2 outSize{std::fabs(size.x) * s, std::fabs(size.y) * s};
    const float outGrow = std::max(grow, 0.0f) * s;
    if (outSize.x < 0.25f || outSize.y < 0.25f) return;
    if (style.shape == SpriteShape::Rect && std::fabs(angle) < 0.01f) {
        const Vec2 half = size * 0.5f;
        FillRect(centre.x - half.x - grow, centre.y - half.y - grow, size.x + 2 * grow, size.y + 2 * grow,
                 color);
        return;
    }
    const float sx = std::max(std::fabs(stretch.x), 1e-3f), sy = std::max(std::fabs(stretch.y), 1e-3f);
    const int w = SizeStep(outSize.x / sx), h = SizeStep(outSize.y / sy);
    ShapeTexture* tex = Shape(style, w, h, outGrow / std::min(sx, sy), PaintColor::Rgb(color), memo);
    if (tex == nullptr) return;
    // Drawn at the texture's own size unless the wanted size differs by half a pixel or more.
    const float fx = outSize.x / static_cast<float>(w), fy = outSize.y / static_cast<float>(h);
    const int dw = Round(static_cast<float>(tex->width) * fx);
    const int dh = Round(static_cast<float>(tex->height) * fy);
    const Vec2 c = ToOutput(centre);
    const SDL_Rect dst{Round(c.x - static_cast<float>(dw) * 0.5f), Round(c.y - static_cast<float>(dh) * 0.5f),
                       dw, dh};
    if (turning == ShapeTurning::Free && turnInCache && std::fabs(angle) >= 0.01f) {
        CopyTurnedFree(*tex, alpha, dst, angle);
        return;
    }
    Copy(*tex, alpha, dst, angle);
}

void Painter::CopyTurnedFree(ShapeTexture& shape, std::uint8_t alpha, const SDL_Rect& dst, float angle) {
    Flush();
    // Counter-clockwise on the screen, whose y grows downwards.
    const float rad = -angle * kPi / 180.0f;
    const float c = std::cos(rad), sn = std::sin(rad);
    const float cx = static_cast<float>(dst.x) + static_cast<float>(dst.w) * 0.5f;
    const float cy = static_cast<float>(dst.y) + static_cast<float>(dst.h) * 0.5f;
    const float hx = static_cast<float>(dst.w) * 0.5f, hy = static_cast<float>(dst.h) * 0.5f;
    static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    float corners[8];
    for (int i = 0; i < 4; ++i) {
        const float x = kCorners[i][0] * hx, y = kCorners[i][1] * hy;
        corners[2 * i] = cx + x * c - y * sn;
        corners[2 * i + 1] = cy + x * sn + y * c;
    }
    if (own && shape.pixels != nullptr) {
        turner.CopyTurnedFree(OwnTarget(), clip, {shape.pixels, shape.width, shape.height, shape.width},
                              corners, alpha, Sampling());
        return;
    }
    SDL_Texture* texture = SdlTexture(shape);
    if (texture == nullptr) return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = {corners[2 * i], corners[2 * i + 1]};
        v[i].color = {255, 255, 255, alpha};
        v[i].tex_coord = {kCorners[i][0] > 0 ? 1.0f : 0.0f, kCorners[i][1] > 0 ? 1.0f : 0.0f};
    }
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    DrewThroughSdl();
    SDL_RenderGeometry(renderer, texture, v, 4, kIndices, 6);
    // Where the corners are upright SDL copies the texture as a rectangle, setting its alpha mod.
    SDL_GetTextureAlphaMod(texture, &shape.alphaMod);
}

void Painter::DrawText(const TextBlock& block, int fontPx, Vec2 origin, float scale, float alpha, float angle,
                       Vec2 pivot, int outlinePx, Color outlineColor) {
    if (alpha <= 0.0f || block.lines.empty()) return;
    const float rad = angle * kPi / 180.0f;
    const float c = std::cos(rad), sn = std::sin(rad);
    const bool turned = std::fabs(angle) >= 0.01f;
    auto place = [&](TextCache::Rendered* r, float localX, float localY, float a) {
        if (r == nullptr) return;
        const float w = static_cast<float>(r->width) * scale, h = static_cast<float>(r->height) * scale;
        Vec2 centre{origin.x + localX * scale + w * 0.5f, origin.y + localY * scale + h * 0.5f};
        if (turned) {
            const Vec2 d = centre - pivot;  // screen y grows downwards
            centre = pivot + Vec2{d.x * c + d.y * sn, -d.x * sn + d.y * c};
        }
        const Vec2 out = ToOutput(centre);
        const int dw = std::max(1, static_cast<int>(std::lround(w * transform.scale)));
        const int dh = std::max(1, static_cast<int>(std::lround(h * transform.scale)));
        const SDL_Rect dst{static_cast<int>(std::lround(out.x - static_cast<float>(dw) * 0.5f)),
                           static_cast<int>(std::lround(out.y - static_cast<float>(dh) * 0.5f)), dw, dh};
        CopyText(*r, Byte(a), dst, angle);
    };
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        const float y = static_cast<float>(i) * block.lineHeight;
        for (const TextPiece& piece : block.lines[i].pieces) {
            if (outlinePx > 0) {
                const float a = outlineColor.a * piece.color.a * alpha;
                const TextCache::DrawHint hint{scale, transform.scale, Byte(a) != 255};
                place(texts.Get(piece.text, fontPx, piece.bold, PaintColor::Rgb(outlineColor), outlinePx,
                                &hint),
                      piece.x - static_cast<float>(outlinePx), y - static_cast<float>(outlinePx), a);
            }
            const float a = piece.color.a * alpha;
            const TextCache::DrawHint hint{scale, transform.scale, Byte(a) != 255};
            place(texts.Get(piece.text, fontPx, piece.bold, PaintColor::Rgb(piece.color), 0, &hint), piece.x,
                  y, a);
        }
    }
}

void Painter::CopyText(TextCache::Rendered& text, std::uint8_t alpha, const SDL_Rect& dst, float angle) {
    Flush();
    if (std::fabs(angle) >= 360.0f) angle = std::fmod(angle, 360.0f);
    // The own back end draws the string's one picture itself; turned text goes through SDL.
    if (own && std::fabs(angle) < 0.01f &&
        texts.DrawInto(OwnTarget(), clip, text, alpha, {dst.x, dst.y, dst.w, dst.h}))
        return;
    TextCache::Kept& kept =
        texts.TextureToDraw(text, dst.w != text.source.w || dst.h != text.source.h, alpha != 255);
    SDL_Texture* texture = kept.texture;
    if (texture == nullptr) return;
    DrewThroughSdl();
    if (alpha != kept.alphaMod) {
        SDL_SetTextureAlphaMod(texture, alpha);
        kept.alphaMod = alpha;
    }
    if (std::fabs(angle) < 0.01f) {
        SDL_RenderCopy(renderer, texture, &text.source, &dst);
    } else {
        SDL_RenderCopyEx(renderer, texture, &text.source, &dst, -static_cast<double>(angle), nullptr,
                         SDL_FLIP_NONE);
    }
}
