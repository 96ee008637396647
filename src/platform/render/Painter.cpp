#include "platform/render/Painter.h"

#include <algorithm>
#include <cmath>

#include "platform/render/ShapeRaster.h"

namespace {
// A shape texture not drawn for this many frames may take the picture of a new shape of its size.
constexpr unsigned long long kStaleFrames = 60;
constexpr int kMaxTextureSide = 4096;
// Turned copies kept beyond this many bytes per 540 x 960 output pixels (so a larger output
// keeps as many angles) are dropped once they are not drawn in a frame. The box turns by
// every hit; the few angles it walks between stay kept.
constexpr std::size_t kTurnedBudgetBytes = 4u << 20;
constexpr double kBudgetPixels = 540.0 * 960.0;
// A turned copy not drawn for this many frames is dropped.
constexpr unsigned long long kTurnedKeepFrames = 3600;
// Textures of dropped copies kept for new ones: at most this many, and a quarter of the
// budget's bytes.
constexpr std::size_t kSpareTurnedCount = 64;
constexpr std::size_t kSpareTurnedShare = 4;
// Room for this many turned copies of a shape when its first is made (a box walks angles).
constexpr std::size_t kTurnedPerShape = 16;
// A nine-slice source holds its corners and, between them, a strip this many pixels long that
// is stretched along the edge (every pixel of the strip is the same along it, so the stretch
// changes nothing); shapes whose corners are smaller than kMinSliceRadius are drawn whole.
constexpr int kSliceStrip = 4;
constexpr int kMinSliceRadius = 2;
// Shapes at most this large on both sides are drawn whole: slicing gains nothing there.
constexpr int kMinSlicedSide = 48;
// The shape atlas: a page's side for an output of 540 x 960 pixels (twice that for outputs
// with four times the pixels, so that it holds the same shapes), at most this many pages, and
// shapes up to an eighth of a page's side on both sides in it.
constexpr int kAtlasSide = 1024;
constexpr std::size_t kAtlasPages = 2;
constexpr int kAtlasShare = 8;

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

std::size_t Bytes(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
}

std::size_t ForOutput(std::size_t budget, const OutputTransform& t) {
    const double pixels = static_cast<double>(t.outputWidth) * static_cast<double>(t.outputHeight);
    return std::max(budget, static_cast<std::size_t>(static_cast<double>(budget) * pixels / kBudgetPixels));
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

Painter::Painter(SDL_Renderer* r) : renderer(r), texts(r), glyphs(r) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    software = DrawsInSoftware(renderer);
    // SDL's software renderer copies rectangles faster than it draws triangles; the others
    // draw a list of triangles of one texture in one call instead of a call per copy.
    batching = !software && SDL_getenv("CORVELLA_NO_BATCHING") == nullptr;
    // Where copies batch, text is copies of glyphs from one atlas: a new string (a count going
    // down) then writes nothing into a texture, and its letters join the batch.
    textFromGlyphs = batching && texts.Available();
    tinting = batching;
    texts.DrawsFromGlyphs(textFromGlyphs);
    batchVertices.reserve(4096);
    batchIndices.reserve(6144);
    softwareTurning = software && SDL_RenderTargetSupported(renderer) == SDL_TRUE;
    turnInCache = softwareTurning;
    spareTurned.reserve(kSpareTurnedCount);
}

Painter::~Painter() {
    for (auto& [k, s] : shapes) {
        DropTurned(s.turned, false);
        ReleaseShape(s);
    }
    DropSpareTurned();
    for (const AtlasPage& page : atlas) DestroyTexture(page.texture);
}

void Painter::KeepTurnedCopies(bool on) {
    turnInCache = on && softwareTurning;
    if (!turnInCache) {
        for (auto& [k, s] : shapes) DropTurned(s.turned, false);
        DropSpareTurned();
    }
}

PaintCounts Painter::Counts() const {
    PaintCounts c = counts;
    const TextCache::Counts t = texts.Made();
    c.texturesCreated += t.texturesCreated;
    c.texturesDestroyed += t.texturesDestroyed;
    c.uploads += t.uploads;
    const GlyphAtlas::Counts g = glyphs.Made();
    c.texturesCreated += g.texturesCreated;
    c.uploads += g.uploads;
    return c;
}

SDL_Texture* Painter::NewTexture(int access, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, w, h);
    if (t == nullptr) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    ++counts.texturesCreated;
    return t;
}

void Painter::DestroyTexture(SDL_Texture* t) {
    if (t == nullptr) return;
    SDL_DestroyTexture(t);
    ++counts.texturesDestroyed;
}

void Painter::Note(PaintCall::Kind kind, const SDL_Rect& dst, std::uint32_t rgb, std::uint8_t alpha,
                   const SDL_Texture* texture) {
    // Anything else drawn lands after the copies held in the batch.
    FlushBatch();
    ++counts.calls;
    if (calls != nullptr) calls->push_back({kind, dst, rgb, alpha, texture});
}

void Painter::RenderCopy(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst, std::uint8_t alpha,
                         std::uint32_t tint) {
    if (!batching) {
        Note(PaintCall::Kind::Copy, dst, 0xFFFFFFu, alpha, texture);
        SDL_RenderCopy(renderer, texture, src, &dst);
        return;
    }
    // Copies of one texture in a row go to the renderer as one list of triangles.
    if (calls != nullptr) calls->push_back({PaintCall::Kind::Copy, dst, tint, alpha, texture});
    const float x0 = static_cast<float>(dst.x), y0 = static_cast<float>(dst.y);
    const float x1 = static_cast<float>(dst.x + dst.w), y1 = static_cast<float>(dst.y + dst.h);
    const SDL_FPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    AddQuad(texture, src, corners, Tint(tint, alpha));
}

void Painter::AddQuad(SDL_Texture* texture, const SDL_Rect* src, const SDL_FPoint (&corners)[4],
                      SDL_Color color) {
    if (texture != batchTexture) {
        FlushBatch();
        batchTexture = texture;
        SDL_QueryTexture(texture, nullptr, nullptr, &batchW, &batchH);
    }
    const SDL_Rect s = src != nullptr ? *src : SDL_Rect{0, 0, batchW, batchH};
    const float u0 = static_cast<float>(s.x) / static_cast<float>(batchW);
    const float v0 = static_cast<float>(s.y) / static_cast<float>(batchH);
    const float u1 = static_cast<float>(s.x + s.w) / static_cast<float>(batchW);
    const float v1 = static_cast<float>(s.y + s.h) / static_cast<float>(batchH);
    const int first = static_cast<int>(batchVertices.size());
    batchVertices.push_back({corners[0], color, {u0, v0}});
    batchVertices.push_back({corners[1], color, {u1, v0}});
    batchVertices.push_back({corners[2], color, {u1, v1}});
    batchVertices.push_back({corners[3], color, {u0, v1}});
    for (const int k : {0, 1, 2, 0, 2, 3}) batchIndices.push_back(first + k);
}

void Painter::FlushBatch() {
    if (batchVertices.empty()) return;
    ++counts.calls;
    SDL_RenderGeometry(renderer, batchTexture, batchVertices.data(), static_cast<int>(batchVertices.size()),
                       batchIndices.data(), static_cast<int>(batchIndices.size()));
    batchVertices.clear();
    batchIndices.clear();
}

bool Painter::NewAtlasPage() {
    if (atlas.size() >= kAtlasPages || atlasSide <= 0) return false;
    SDL_Texture* t = NewTexture(SDL_TEXTUREACCESS_STATIC, atlasSide, atlasSide);
    if (t == nullptr) return false;
    // Clear, so that the filtering of a copy's edge finds nothing but clear pixels past its room.
    scratch.assign(static_cast<std::size_t>(atlasSide) * static_cast<std::size_t>(atlasSide), 0u);
    SDL_UpdateTexture(t, nullptr, scratch.data(), atlasSide * 4);
    ++counts.uploads;
    scratch.clear();
    scratch.shrink_to_fit();
    shapeBytes += Bytes(atlasSide, atlasSide);
    atlas.push_back({t, {}, 0});
    return true;
}

bool Painter::PlaceInAtlas(ShapeTexture& shape, int w, int h) {
    if (!batching || atlasSide <= 0 || w > atlasSide / kAtlasShare || h > atlasSide / kAtlasShare)
        return false;
    // A clear pixel between rooms, on their right and bottom.
    const int rw = w + 1, rh = h + 1;
    auto place = [&](int page, SDL_Rect room) {
        shape.texture = atlas[static_cast<std::size_t>(page)].texture;
        shape.page = page;
        shape.room = room;
        return true;
    };
    // A room given back that is large enough and not much larger.
    auto best = freeRooms.end();
    for (auto it = freeRooms.begin(); it != freeRooms.end(); ++it) {
        const SDL_Rect& r = it->second;
        if (r.w < rw || r.h < rh || r.w * r.h > 2 * rw * rh) continue;
        if (best == freeRooms.end() || r.w * r.h < best->second.w * best->second.h) best = it;
    }
    if (best != freeRooms.end()) {
        const auto [page, room] = *best;
        freeRooms.erase(best);
        return place(page, room);
    }
    for (std::size_t p = 0;; ++p) {
        if (p == atlas.size() && !NewAtlasPage()) return false;
        AtlasPage& page = atlas[p];
        // A shelf about as tall as the shape with room left on it, else a new shelf.
        AtlasPage::Shelf* shelf = nullptr;
        for (AtlasPage::Shelf& s : page.shelves) {
            if (s.h >= rh && s.h <= rh + rh / 4 + 2 && s.x + rw <= atlasSide &&
                (shelf == nullptr || s.h < shelf->h))
                shelf = &s;
        }
        if (shelf == nullptr && page.nextY + rh <= atlasSide) {
            page.shelves.push_back({page.nextY, rh, 0});
            page.nextY += rh;
            shelf = &page.shelves.back();
        }
        if (shelf == nullptr) continue;
        const SDL_Rect room{shelf->x, shelf->y, rw, shelf->h};
        shelf->x += rw;
        return place(static_cast<int>(p), room);
    }
}

const SDL_Rect* Painter::Area(const ShapeTexture& shape, SDL_Rect& area) {
    if (shape.page < 0) return nullptr;
    area = {shape.room.x, shape.room.y, shape.width, shape.height};
    return &area;
}

void Painter::ReleaseShape(ShapeTexture& shape) {
    if (shape.page >= 0) {
        freeRooms.emplace_back(shape.page, shape.room);
        shape.page = -1;
        shape.texture = nullptr;
        return;
    }
    DestroyTexture(shape.texture);
    if (shape.texture != nullptr) shapeBytes -= Bytes(shape.width, shape.height);
    shape.texture = nullptr;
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

void Painter::BeginFrame(const OutputTransform& t, int w, int h) {
    transform = t;
    pictureWidth = w;
    pictureHeight = h;
    ++frame;
    backgroundHeld = false;
    texts.Prepare(std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * t.scale))));
    turnedBudget = ForOutput(kTurnedBudgetBytes, t);
    shapeBudget = ForOutput(kShapeBudget, t);
    if (batching && atlasSide == 0) {
        // Made with the first frame, at the output's scale.
        const double pixels = static_cast<double>(t.outputWidth) * static_cast<double>(t.outputHeight);
        const int times = std::clamp(static_cast<int>(std::lround(std::sqrt(pixels / kBudgetPixels))), 1, 2);
        SDL_RendererInfo info{};
        int most = kMaxTextureSide;
        if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0)
            most = std::min(info.max_texture_width, info.max_texture_height);
        atlasSide = std::min(kAtlasSide * times, most);
        NewAtlasPage();
    }
    const bool letterboxed = t.offsetX > 0.5f || t.offsetY > 0.5f;
    SDL_RenderSetClipRect(renderer, nullptr);
    if (letterboxed) {
        const SDL_Rect picture{static_cast<int>(std::lround(t.offsetX)),
                               static_cast<int>(std::lround(t.offsetY)),
                               static_cast<int>(std::lround(static_cast<float>(w) * t.scale)),
                               static_cast<int>(std::lround(static_cast<float>(h) * t.scale))};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderSetClipRect(renderer, &picture);
    }
}

void Painter::EndFrame() {
    Flush();
    texts.EndFrame(frame);
    if (turnedBytes > turnedBudget || frame % kTurnedKeepFrames == 0) DropUnusedTurned(0);
    if (shapeBytes > shapeBudget) DropShapes(0);
}

void Painter::DropShapes(std::size_t room) {
    // The shapes drawn longest ago go first; never one of this frame's picture.
    while (shapeBytes + room > shapeBudget) {
        auto oldest = shapes.end();
        for (auto it = shapes.begin(); it != shapes.end(); ++it) {
            // Rooms in the atlas hold no bytes of their own.
            if (it->second.lastUsed == frame || it->second.page >= 0) continue;
            if (oldest == shapes.end() || it->second.lastUsed < oldest->second.lastUsed) oldest = it;
        }
        if (oldest == shapes.end()) return;
        DropTurned(oldest->second.turned, false);
        ReleaseShape(oldest->second);
        shapes.erase(oldest);
        ++generation;
    }
}

void Painter::Clear(Color background) {
    // Held back: full-screen backgrounds drawn next fold into it (see FillRect).
    backgroundHeld = true;
    held[0] = std::clamp(background.r, 0.0f, 1.0f);
    held[1] = std::clamp(background.g, 0.0f, 1.0f);
    held[2] = std::clamp(background.b, 0.0f, 1.0f);
}

void Painter::Flush() {
    FlushBackground();
    FlushBatch();
}

void Painter::FlushBackground() {
    if (!backgroundHeld) return;
    backgroundHeld = false;
    FillOpaque(nullptr, Byte(held[0]), Byte(held[1]), Byte(held[2]));
}

void Painter::FillOpaque(const SDL_Rect* r, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Blending at full opacity gives the same pixels; without it the fill is a plain write.
    const std::uint32_t rgb = (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
    Note(PaintCall::Kind::Fill,
         r != nullptr ? *r : SDL_Rect{0, 0, transform.outputWidth, transform.outputHeight}, rgb, 255,
         nullptr);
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
    if (backgroundHeld && CoversPicture(r)) {
        // Every pixel of the picture still has the held colour, so blending over all of them
        // is blending over that one colour.
        const float alpha = static_cast<float>(a) / 255.0f;
        const float rgb[3] = {color.r, color.g, color.b};
        for (int c = 0; c < 3; ++c)
            held[c] = held[c] * (1.0f - alpha) + std::clamp(rgb[c], 0.0f, 1.0f) * alpha;
        return;
    }
    FlushBackground();
    const std::uint8_t rgb[3] = {Byte(color.r), Byte(color.g), Byte(color.b)};
    if (a == 255) {
        FillOpaque(&r, rgb[0], rgb[1], rgb[2]);
        return;
    }
    Note(PaintCall::Kind::Fill, r, PaintColor::Rgb(color), a, nullptr);
    SDL_SetRenderDrawColor(renderer, rgb[0], rgb[1], rgb[2], a);
    SDL_RenderFillRect(renderer, &r);
}

Painter::ShapeKey Painter::KeyOf(const ShapeStyle& style, int w, int h, float grow, std::uint32_t rgb,
                                 bool sliced) const {
    const auto growQ = static_cast<std::uint64_t>(std::clamp(Round(grow * 4.0f), 0, 65535));
    const auto roundQ = static_cast<std::uint64_t>(std::clamp(Round(style.roundness * 100.0f), 0, 255));
    const auto ringQ = static_cast<std::uint64_t>(std::clamp(Round(style.ringThickness * 100.0f), 0, 255));
    return {static_cast<std::uint64_t>(style.shape) | (roundQ << 8) | (ringQ << 16) | (growQ << 24) |
                (static_cast<std::uint64_t>(rgb & 0xFFFFFFu) << 40),
            static_cast<std::uint64_t>(w) | (static_cast<std::uint64_t>(h) << 24) |
                (static_cast<std::uint64_t>(sliced ? 1 : 0) << 48)};
}

Painter::ShapeTexture* Painter::Shape(const ShapeKey& key, const ShapeStyle& style, float w, float h, float g,
                                      std::uint32_t rgb, ShapeMemo* memo) {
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
    const int margin = static_cast<int>(std::ceil(g)) + 1;  // room for the growth and the soft edge
    const int texW = std::min(static_cast<int>(w) + 2 * margin, kMaxTextureSide);
    const int texH = std::min(static_cast<int>(h) + 2 * margin, kMaxTextureSide);
    auto draw = [&](ShapeTexture& t) {
        ShapeRaster::Rasterize(style, w, h, g, texW, texH, rgb, scratch);
        SDL_Rect area;
        SDL_UpdateTexture(t.texture, Area(t, area), scratch.data(), texW * 4);
        ++counts.uploads;
    };
    // A texture of the same size that has not been drawn for a while takes the new picture:
    // shapes that animate through sizes and colours would otherwise make new textures all
    // game long. Its entry moves to the new key, and every memo is voided.
    auto stale = shapes.end();
    for (auto s = shapes.begin(); s != shapes.end(); ++s) {
        const ShapeTexture& t = s->second;
        // Nine-slice sources take only each other's (they are sampled without filtering).
        if (t.width == texW && t.height == texH && t.lastUsed + kStaleFrames < frame &&
            (s->first.b >> 48) == (key.b >> 48) &&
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
        entry.sliceX = entry.sliceY = 0;
        ++generation;
        return remember(&entry);
    }
    const bool sliced = (key.b >> 48) != 0;  // nine-slice sources are sampled without filtering
    ShapeTexture placed;
    if (!sliced && PlaceInAtlas(placed, texW, texH)) {
        ShapeTexture& entry = shapes[key];
        entry = placed;
        entry.width = texW;
        entry.height = texH;
        entry.lastUsed = frame;
        draw(entry);
        return remember(&entry);
    }
    const std::size_t bytes = Bytes(texW, texH);
    if (shapeBytes + bytes > shapeBudget) DropShapes(bytes);
    SDL_Texture* texture = NewTexture(SDL_TEXTUREACCESS_STATIC, texW, texH);
    if (texture == nullptr) return nullptr;
    shapeBytes += bytes;
    ShapeTexture& entry = shapes[key];
    entry.texture = texture;
    entry.width = texW;
    entry.height = texH;
    entry.lastUsed = frame;
    draw(entry);
    return remember(&entry);
}

bool Painter::DrawSliced(const ShapeStyle& style, std::uint32_t rgb, std::uint8_t alpha, const SDL_Rect& dst,
                         float grow, ShapeMemo* memo) {
    // dst: the shape itself in output pixels (before growing).
    const int w = dst.w, h = dst.h;
    if (w <= kMinSlicedSide && h <= kMinSlicedSide) return false;
    const float shorter = static_cast<float>(std::min(w, h)) * 0.5f;
    const float radius =
        style.shape == SpriteShape::Capsule ? shorter : std::clamp(style.roundness, 0.0f, 1.0f) * shorter;
    const int growQ = std::clamp(Round(grow * 4.0f), 0, 65535);
    const float g = static_cast<float>(growQ) / 4.0f;
    const int margin = static_cast<int>(std::ceil(g)) + 1;
    const int corner = static_cast<int>(std::ceil(radius));
    if (corner < kMinSliceRadius) return false;
    // Along each side long enough, the source holds the two corners and a strip between them;
    // a side too short keeps its whole length.
    const bool sliceX = w >= 2 * corner + 1, sliceY = h >= 2 * corner + 1;
    if (!sliceX && !sliceY) return false;
    const int sw = sliceX ? 2 * corner + kSliceStrip : w;
    const int sh = sliceY ? 2 * corner + kSliceStrip : h;
    // The source's corners are the shape's own: the same radius, in a shape of the source's size.
    ShapeStyle source{SpriteShape::RoundedRect,
                      std::min(radius / (static_cast<float>(std::min(sw, sh)) * 0.5f), 1.0f),
                      style.ringThickness};
    const int radiusQ = std::clamp(Round(radius * 16.0f), 0, (1 << 20) - 1);
    const std::uint32_t drawn = tinting ? 0xFFFFFFu : rgb;  // the picture's colour; tinted to rgb
    const std::uint32_t tint = tinting ? rgb : 0xFFFFFFu;
    ShapeKey key = KeyOf(source, sliceX ? radiusQ : w, sliceY ? radiusQ : h, g, drawn, true);
    key.a = (key.a & ~std::uint64_t{0xFF00}) | (std::uint64_t{sliceX} << 8) | (std::uint64_t{sliceY} << 9);
    ShapeTexture* tex = Shape(key, source, static_cast<float>(sw), static_cast<float>(sh), g, drawn, memo);
    if (tex == nullptr) return false;
    if (tex->sliceX == 0 && tex->sliceY == 0) {
        SDL_SetTextureScaleMode(tex->texture, SDL_ScaleModeNearest);
        tex->sliceX = sliceX ? margin + corner : 0;
        tex->sliceY = sliceY ? margin + corner : 0;
    }
    if (alpha != tex->alphaMod) {
        SDL_SetTextureAlphaMod(tex->texture, alpha);
        tex->alphaMod = alpha;
    }
    // Columns and rows of the output: the first corner, the stretched middle, the last corner.
    const int outW = w + 2 * margin, outH = h + 2 * margin;
    const int x0 = dst.x - margin, y0 = dst.y - margin;
    struct Band {
        int src;
        int srcLen;
        int out;
        int outLen;
    };
    auto bands = [](int cut, int texLen, int outLen, Band* b) {
        if (cut == 0) {
            b[0] = {0, texLen, 0, outLen};
            return 1;
        }
        b[0] = {0, cut, 0, cut};
        b[1] = {cut, texLen - 2 * cut, cut, outLen - 2 * cut};
        b[2] = {texLen - cut, cut, outLen - cut, cut};
        return 3;
    };
    Band cols[3], rows[3];
    const int nc = bands(tex->sliceX, tex->width, outW, cols);
    const int nr = bands(tex->sliceY, tex->height, outH, rows);
    for (int r = 0; r < nr; ++r) {
        for (int c = 0; c < nc; ++c) {
            const SDL_Rect out{x0 + cols[c].out, y0 + rows[r].out, cols[c].outLen, rows[r].outLen};
            if (out.w <= 0 || out.h <= 0) continue;
            if (nc == 3 && nr == 3 && c == 1 && r == 1) {
                // Deep inside the shape: its colour, opaque but for the alpha.
                const std::uint8_t red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
                if (alpha == 255) {
                    FillOpaque(&out, red, green, blue);
                } else {
                    Note(PaintCall::Kind::Fill, out, rgb, alpha, nullptr);
                    SDL_SetRenderDrawColor(renderer, red, green, blue, alpha);
                    SDL_RenderFillRect(renderer, &out);
                }
                continue;
            }
            const SDL_Rect src{cols[c].src, rows[r].src, cols[c].srcLen, rows[r].srcLen};
            RenderCopy(tex->texture, &src, out, alpha, tint);
        }
    }
    return true;
}

void Painter::Copy(ShapeTexture& shape, std::uint8_t alpha, const SDL_Rect& dst, float angle,
                   std::uint32_t tint) {
    FlushBackground();
    // Turns pile up (a box turned by every hit): a whole turn more is the same picture and
    // the same kept copy.
    if (std::fabs(angle) >= 360.0f) angle = std::fmod(angle, 360.0f);
    const bool turning = std::fabs(angle) >= 0.01f;
    const bool scaled = dst.w != shape.width || dst.h != shape.height;
    // The software renderer scales a copy that reaches past the picture's edge through a new
    // picture of its own every time; the scaled copy is kept instead, made the same way, as
    // turned copies are.
    const bool kept = turnInCache && (turning || (scaled && OutsideOutput(dst)));
    if (kept) {
        if (Turned* t = TurnedCopy(shape, dst, turning ? angle : 0.0f)) {
            if (alpha != t->alphaMod) {
                SDL_SetTextureAlphaMod(t->texture, alpha);
                t->alphaMod = alpha;
            }
            const SDL_Rect at{dst.x + t->offsetX, dst.y + t->offsetY, t->used.w, t->used.h};
            RenderCopy(t->texture, &t->used, at, alpha);
            return;
        }
    }
    // A page of the atlas is shared; its copies carry their alpha (in the batch) instead.
    if (shape.page < 0 && alpha != shape.alphaMod) {
        SDL_SetTextureAlphaMod(shape.texture, alpha);
        shape.alphaMod = alpha;
    }
    SDL_Rect area;
    const SDL_Rect* src = Area(shape, area);
    if (!turning) {
        RenderCopy(shape.texture, src, dst, alpha, tint);
    } else if (batching) {
        // Turned about its centre, counter-clockwise on the screen, in the batch.
        if (calls != nullptr) calls->push_back({PaintCall::Kind::Turned, dst, tint, alpha, shape.texture});
        const float rad = angle * kPi / 180.0f;
        const float c = std::cos(rad), sn = std::sin(rad);
        const float cx = static_cast<float>(dst.x) + static_cast<float>(dst.w) * 0.5f;
        const float cy = static_cast<float>(dst.y) + static_cast<float>(dst.h) * 0.5f;
        const float hx = static_cast<float>(dst.w) * 0.5f, hy = static_cast<float>(dst.h) * 0.5f;
        const Vec2 offsets[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
        SDL_FPoint corners[4];
        for (int k = 0; k < 4; ++k)
            corners[k] = {cx + offsets[k].x * c + offsets[k].y * sn,
                          cy - offsets[k].x * sn + offsets[k].y * c};
        AddQuad(shape.texture, src, corners, Tint(tint, alpha));
    } else {
        Note(PaintCall::Kind::Turned, dst, 0xFFFFFFu, alpha, shape.texture);
        SDL_RenderCopyEx(renderer, shape.texture, nullptr, &dst, -static_cast<double>(angle), nullptr,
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
    // Turned (or only scaled, at angle 0) by the renderer into a clear picture with room for
    // the corners, without blending, so that drawing it later blends what turning at draw
    // time would have blended.
    const bool turning = angle != 0.0f;
    const double rad = static_cast<double>(angle) * static_cast<double>(kPi) / 180.0;
    const double c = std::fabs(std::cos(rad)), sn = std::fabs(std::sin(rad));
    const int w = static_cast<int>(std::ceil(dst.w * c + dst.h * sn)) + 4;
    const int h = static_cast<int>(std::ceil(dst.w * sn + dst.h * c)) + 4;
    const int marginX = turning ? std::max((w - dst.w + 1) / 2, 0) : 0;
    const int marginY = turning ? std::max((h - dst.h + 1) / 2, 0) : 0;
    const int texW = dst.w + 2 * marginX, texH = dst.h + 2 * marginY;
    if (texW > kMaxTextureSide || texH > kMaxTextureSide) return nullptr;
    const std::size_t bytes = Bytes(texW, texH);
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
    if (!TurnWithSdl(shape.texture, made, inside, angle)) return nullptr;
    if (turned.capacity() == 0) turned.reserve(kTurnedPerShape);
    made.bytes = static_cast<int>(Bytes(made.roomW, made.roomH));
    turned.push_back(made);
    turnedBytes += static_cast<std::size_t>(made.bytes);
    ++turnedCount;
    return &turned.back();
}

bool Painter::TurnWithSdl(SDL_Texture* texture, Turned& made, const SDL_Rect& inside, float angle) {
    // The texture of a dropped copy that is large enough, drawn from its top-left corner, or a
    // new one.
    const int texW = made.used.w, texH = made.used.h;
    SpareTexture room = TakeSpareTurned(texW, texH);
    if (room.texture == nullptr) {
        room.texture = NewTexture(SDL_TEXTUREACCESS_TARGET, texW, texH);
        room.w = texW;
        room.h = texH;
    }
    SDL_Texture* into = room.texture;
    if (into == nullptr) return false;
    FlushBatch();
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, into) != 0) {
        DestroyTexture(into);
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
    GiveSpareTurned({it->texture, it->roomW, it->roomH});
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
    spareTurnedBytes -= Bytes(taken.w, taken.h);
    return taken;
}

void Painter::GiveSpareTurned(SpareTexture t) {
    const std::size_t bytes = Bytes(t.w, t.h);
    if (spareTurned.size() == spareTurned.capacity() ||
        spareTurnedBytes + bytes > turnedBudget / kSpareTurnedShare) {
        DestroyTexture(t.texture);
        return;
    }
    spareTurned.push_back(t);
    spareTurnedBytes += bytes;
}

void Painter::DropSpareTurned() {
    for (const SpareTexture& s : spareTurned) DestroyTexture(s.texture);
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
    const bool upright = std::fabs(std::fmod(angle, 360.0f)) < 0.01f;
    if (style.shape == SpriteShape::Rect && upright) {
        const Vec2 half = size * 0.5f;
        FillRect(centre.x - half.x - grow, centre.y - half.y - grow, size.x + 2 * grow, size.y + 2 * grow,
                 color);
        return;
    }
    const Vec2 c = ToOutput(centre);
    const std::uint32_t rgb = PaintColor::Rgb(color);
    const bool atRest = std::fabs(stretch.x - 1.0f) < 1e-4f && std::fabs(stretch.y - 1.0f) < 1e-4f;
    if (upright && atRest &&
        (style.shape == SpriteShape::RoundedRect || style.shape == SpriteShape::Capsule)) {
        // At its own size, from nine slices.
        const int w = std::max(1, Round(outSize.x)), h = std::max(1, Round(outSize.y));
        const SDL_Rect at{Round(c.x - static_cast<float>(w) * 0.5f),
                          Round(c.y - static_cast<float>(h) * 0.5f), w, h};
        FlushBackground();
        if (DrawSliced(style, rgb, alpha, at, outGrow, memo)) return;
    }
    const float sx = std::max(std::fabs(stretch.x), 1e-3f), sy = std::max(std::fabs(stretch.y), 1e-3f);
    const int w = SizeStep(outSize.x / sx), h = SizeStep(outSize.y / sy);
    const float g = static_cast<float>(std::clamp(Round(outGrow / std::min(sx, sy) * 4.0f), 0, 65535)) / 4.0f;
    // Where copies are tinted as they are drawn, one white picture serves every colour.
    const std::uint32_t drawn = tinting ? 0xFFFFFFu : rgb;
    const std::uint32_t tint = tinting ? rgb : 0xFFFFFFu;
    ShapeTexture* tex = Shape(KeyOf(style, w, h, g, drawn, false), style, static_cast<float>(w),
                              static_cast<float>(h), g, drawn, memo);
    if (tex == nullptr) return;
    // Drawn at the texture's own size unless the wanted size differs by half a pixel or more.
    const float fx = outSize.x / static_cast<float>(w), fy = outSize.y / static_cast<float>(h);
    const int dw = Round(static_cast<float>(tex->width) * fx);
    const int dh = Round(static_cast<float>(tex->height) * fy);
    const SDL_Rect dst{Round(c.x - static_cast<float>(dw) * 0.5f), Round(c.y - static_cast<float>(dh) * 0.5f),
                       dw, dh};
    if (turning == ShapeTurning::Free && turnInCache && !upright) {
        CopyTurnedFree(*tex, alpha, dst, angle);
        return;
    }
    Copy(*tex, alpha, dst, angle, tint);
}

void Painter::CopyTurnedFree(ShapeTexture& shape, std::uint8_t alpha, const SDL_Rect& dst, float angle) {
    FlushBackground();
    // Counter-clockwise on the screen, whose y grows downwards.
    const float rad = -angle * kPi / 180.0f;
    const float c = std::cos(rad), sn = std::sin(rad);
    const float cx = static_cast<float>(dst.x) + static_cast<float>(dst.w) * 0.5f;
    const float cy = static_cast<float>(dst.y) + static_cast<float>(dst.h) * 0.5f;
    const float hx = static_cast<float>(dst.w) * 0.5f, hy = static_cast<float>(dst.h) * 0.5f;
    static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float x = kCorners[i][0] * hx, y = kCorners[i][1] * hy;
        v[i].position = {cx + x * c - y * sn, cy + x * sn + y * c};
        v[i].color = {255, 255, 255, alpha};
        v[i].tex_coord = {kCorners[i][0] > 0 ? 1.0f : 0.0f, kCorners[i][1] > 0 ? 1.0f : 0.0f};
    }
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    Note(PaintCall::Kind::Geometry, dst, 0xFFFFFFu, alpha, shape.texture);
    SDL_RenderGeometry(renderer, shape.texture, v, 4, kIndices, 6);
    // Where the corners are upright SDL copies the texture as a rectangle, setting its alpha mod.
    SDL_GetTextureAlphaMod(shape.texture, &shape.alphaMod);
}

void Painter::DrawText(const TextBlock& block, int fontPx, Vec2 origin, float scale, float alpha, float angle,
                       Vec2 pivot, int outlinePx, Color outlineColor) {
    if (alpha <= 0.0f || block.lines.empty()) return;
    if (textFromGlyphs) {
        FlushBackground();
        auto tint = [](Color c, float a) { return SDL_Color{Byte(c.r), Byte(c.g), Byte(c.b), Byte(a)}; };
        for (std::size_t i = 0; i < block.lines.size(); ++i) {
            const float y = static_cast<float>(i) * block.lineHeight;
            for (const TextPiece& piece : block.lines[i].pieces) {
                if (outlinePx > 0) {
                    const float o = static_cast<float>(outlinePx);
                    DrawGlyphs(piece.text, fontPx, piece.bold, outlinePx, {piece.x - o, y - o},
                               tint(outlineColor, outlineColor.a * piece.color.a * alpha), origin, scale,
                               angle, pivot);
                }
                DrawGlyphs(piece.text, fontPx, piece.bold, 0, {piece.x, y},
                           tint(piece.color, piece.color.a * alpha), origin, scale, angle, pivot);
            }
        }
        return;
    }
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
    FlushBackground();
    if (std::fabs(angle) >= 360.0f) angle = std::fmod(angle, 360.0f);
    TextCache::Kept& kept =
        texts.TextureToDraw(text, dst.w != text.source.w || dst.h != text.source.h, alpha != 255);
    SDL_Texture* texture = kept.texture;
    if (texture == nullptr) return;
    if (alpha != kept.alphaMod) {
        SDL_SetTextureAlphaMod(texture, alpha);
        kept.alphaMod = alpha;
    }
    if (std::fabs(angle) < 0.01f) {
        RenderCopy(texture, &text.source, dst, alpha);
    } else {
        Note(PaintCall::Kind::Turned, dst, 0xFFFFFFu, alpha, texture);
        SDL_RenderCopyEx(renderer, texture, &text.source, &dst, -static_cast<double>(angle), nullptr,
                         SDL_FLIP_NONE);
    }
}

SDL_Color Painter::Tint(std::uint32_t rgb, std::uint8_t alpha) {
    return SDL_Color{static_cast<Uint8>((rgb >> 16) & 0xFF), static_cast<Uint8>((rgb >> 8) & 0xFF),
                     static_cast<Uint8>(rgb & 0xFF), alpha};
}

namespace {
/// The code points of UTF-8 text, as SDL_ttf reads it; a byte that starts no well-formed
/// sequence stands for U+FFFD.
void DecodeUtf8(const std::string& text, std::vector<std::uint32_t>& out) {
    out.clear();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t more = b < 0x80             ? 0
                                 : (b & 0xE0) == 0xC0 ? 1
                                 : (b & 0xF0) == 0xE0 ? 2
                                 : (b & 0xF8) == 0xF0 ? 3
                                                      : 4;
        std::uint32_t cp = more == 0 ? b : b & (0x3Fu >> more);
        bool ok = more < 4;
        for (std::size_t k = 1; ok && k <= more; ++k) {
            const std::size_t at = i + k;
            ok = at < n && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
            if (ok) cp = (cp << 6) | (static_cast<unsigned char>(text[at]) & 0x3Fu);
        }
        out.push_back(ok ? cp : 0xFFFDu);
        i += ok ? more + 1 : 1;
    }
}
}  // namespace

void Painter::DrawGlyphs(const std::string& text, int fontPx, bool bold, int outlinePx, Vec2 at,
                         SDL_Color color, Vec2 origin, float scale, float angle, Vec2 pivot) {
    if (color.a == 0 || text.empty()) return;
    const int px = std::clamp(fontPx, TextCache::kMinPx, TextCache::kMaxPx);
    const int outline = std::clamp(outlinePx, 0, 64);
    DecodeUtf8(text, codepoints);
    TTF_Font* font = texts.Font(px, bold, outline);
    if (font == nullptr) return;
    // The glyphs first: drawing one into the atlas may empty it, voiding those found before.
    std::vector<const GlyphAtlas::Glyph*>& found = glyphRow;
    bool settled = false;
    for (int attempt = 0; attempt < 2 && !settled; ++attempt) {
        found.clear();
        const std::size_t resets = glyphs.Made().resets;
        for (const std::uint32_t cp : codepoints) {
            const GlyphAtlas::Glyph* g = glyphs.Find(cp, px, bold, outline);
            if (g == nullptr) {
                FlushBatch();  // the batch's copies of the atlas go before it changes
                g = glyphs.Make(font, cp, px, bold, outline);
            }
            found.push_back(g);
        }
        settled = glyphs.Made().resets == resets;
    }
    if (!settled) return;  // a line with more glyphs than the atlas holds
    // Pens as SDL_ttf's line layout moves them: advances and kerning; the line starts far
    // enough right that no glyph reaches left of it.
    pens.clear();
    int pen = 0, leftmost = 0;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < codepoints.size(); ++i) {
        if (i > 0) pen += TTF_GetFontKerningSizeGlyphs32(font, previous, codepoints[i]);
        pens.push_back(pen);
        if (found[i] != nullptr) {
            leftmost = std::min(leftmost, pen + found[i]->left);
            pen += found[i]->advance;
        }
        previous = codepoints[i];
    }
    // The line's picture as SDL_ttf would draw it: from the leftmost glyph's edge to the
    // rightmost's, one font high. SDL_ttf shapes a line with fractional advances, which the
    // whole-pixel ones of its glyph metrics only approach, so the pens are spread to give the
    // line the width SDL_ttf measures for it. The picture is placed, scaled and turned as one
    // picture of that size would be, and each glyph takes its part of it.
    const auto rightOf = [&](std::size_t i) {
        return pens[i] + std::min(0, found[i]->left) - leftmost + found[i]->source.w;
    };
    int right = 0, height = 0;
    std::size_t last = found.size();
    for (std::size_t i = 0; i < found.size(); ++i) {
        const GlyphAtlas::Glyph* g = found[i];
        if (g == nullptr || g->page == nullptr) continue;
        if (last == found.size() || rightOf(i) >= right) last = i;
        right = std::max(right, rightOf(i));
        height = std::max(height, g->source.h);
    }
    if (right <= 0 || height <= 0) return;
    const int measured = texts.MeasureLine(text, px, bold, outline);
    if (measured > 0 && measured != right && pens[last] > 0) {
        const float spread = std::clamp(
            static_cast<float>(pens[last] + measured - right) / static_cast<float>(pens[last]), 0.8f, 1.25f);
        for (int& p : pens) p = static_cast<int>(std::lround(static_cast<float>(p) * spread));
        right = 0;
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (found[i] != nullptr && found[i]->page != nullptr) right = std::max(right, rightOf(i));
        }
    }
    const float w = static_cast<float>(right) * scale, h = static_cast<float>(height) * scale;
    Vec2 centre{origin.x + at.x * scale + w * 0.5f, origin.y + at.y * scale + h * 0.5f};
    const float rad = angle * kPi / 180.0f;
    const float c = std::cos(rad), sn = std::sin(rad);
    const bool turned = std::fabs(angle) >= 0.01f;
    if (turned) {
        const Vec2 d = centre - pivot;  // screen y grows downwards
        centre = pivot + Vec2{d.x * c + d.y * sn, -d.x * sn + d.y * c};
    }
    const Vec2 out = ToOutput(centre);
    const int dw = std::max(1, static_cast<int>(std::lround(w * transform.scale)));
    const int dh = std::max(1, static_cast<int>(std::lround(h * transform.scale)));
    const float x0 = static_cast<float>(std::lround(out.x - static_cast<float>(dw) * 0.5f));
    const float y0 = static_cast<float>(std::lround(out.y - static_cast<float>(dh) * 0.5f));
    const float cx = x0 + static_cast<float>(dw) * 0.5f, cy = y0 + static_cast<float>(dh) * 0.5f;
    const float perX = static_cast<float>(dw) / static_cast<float>(right);
    const float perY = static_cast<float>(dh) / static_cast<float>(height);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const GlyphAtlas::Glyph* g = found[i];
        if (g == nullptr || g->page == nullptr) continue;
        // A glyph's picture starts at its left bearing, or at the pen when that is positive.
        const float gx = static_cast<float>(pens[i] + std::min(0, g->left) - leftmost) * perX;
        const float gw = static_cast<float>(g->source.w) * perX, gh = static_cast<float>(g->source.h) * perY;
        SDL_FPoint corners[4] = {
            {x0 + gx, y0}, {x0 + gx + gw, y0}, {x0 + gx + gw, y0 + gh}, {x0 + gx, y0 + gh}};
        if (turned) {
            for (SDL_FPoint& p : corners) {
                const float dx = p.x - cx, dy = p.y - cy;
                p = {cx + dx * c + dy * sn, cy - dx * sn + dy * c};
            }
        }
        if (calls != nullptr) {
            const SDL_Rect dst{static_cast<int>(x0 + gx), static_cast<int>(y0),
                               static_cast<int>(std::lround(gw)), static_cast<int>(std::lround(gh))};
            calls->push_back({PaintCall::Kind::Copy, dst,
                              (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b,
                              color.a, g->page});
        }
        AddQuad(g->page, &g->source, corners, color);
    }
}
