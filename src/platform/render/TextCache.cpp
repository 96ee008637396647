#include "platform/render/TextCache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>

namespace {
constexpr int kSlots = 512;
constexpr std::uint32_t kIndexMask = 1023;  // an index twice the slots, so probes stay short
constexpr std::size_t kMaxSpares = 256;
// A string not drawn for this many frames gives its texture back; a spare texture not
// taken for as long is destroyed.
constexpr unsigned long long kKeepFrames = 600;
constexpr unsigned long long kSweepEvery = 30;
// Fonts kept open (one per size, weight and outline); past this the least recently used closes.
constexpr std::size_t kOpenFonts = 48;
// Widths of measured strings kept; past this they are measured afresh.
constexpr std::size_t kKeptWidths = 8192;

bool ReadFile(const char* path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamsize size = in.tellg();
    if (size <= 0) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

std::size_t Bytes(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u;
}

// The textures made ahead, as parts of the picture's height, and how many of each for each
// way of drawing (unscaled, faded, scaled, scaled and faded). A greeting of a dozen letters
// in large bold text with its outline is a line almost half the picture's height wide; it
// pops in scaled, stays and fades out, so each way has one for the outline and one for the
// letters, and unscaled one more for a notice's line. Counts on the field (a box's hits, a
// damage label popping, each with its outline, the old count kept while the new one comes
// in) take the second size, unscaled or scaled as their size falls: long games at several
// picture sizes needed up to seven of a way at once. Plain labels of the interface take the
// last two. About 2.3 MB for a picture 960 pixels high, 9.3 MB at 1920.
struct AheadSize {
    float width;
    float height;
    int perWay[4];
};
constexpr AheadSize kAhead[] = {
    {0.467f, 0.075f, {3, 2, 2, 2}},
    {1.0f / 6.0f, 1.0f / 12.0f, {8, 0, 8, 0}},
    {0.267f, 0.05f, {4, 0, 0, 0}},
    {0.133f, 0.05f, {6, 0, 0, 0}},
};
}  // namespace

/// SDL_ttf's fonts, opened from the fonts' bytes in memory at each size, weight and outline
/// the game asks for, and the widths of strings it measured.
class TextCache::Fonts {
public:
    Fonts(const std::vector<unsigned char>& regular, const std::vector<unsigned char>& bold)
        : data{&regular, &bold}, ok(TTF_Init() == 0) {
        open.reserve(kOpenFonts);
    }
    ~Fonts() {
        for (const Open& o : open) TTF_CloseFont(o.font);
        if (ok) TTF_Quit();
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    bool Ok() const { return ok; }

    TTF_Font* Font(int px, bool bold, int outlinePx) {
        ++clock;
        for (Open& o : open) {
            if (o.px == px && o.bold == bold && o.outlinePx == outlinePx) {
                o.used = clock;
                return o.font;
            }
        }
        if (open.size() == kOpenFonts) {
            auto oldest = std::min_element(open.begin(), open.end(),
                                           [](const Open& a, const Open& b) { return a.used < b.used; });
            TTF_CloseFont(oldest->font);
            open.erase(oldest);
        }
        const std::vector<unsigned char>& bytes = *data[bold ? 1 : 0];
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        TTF_Font* font = rw != nullptr ? TTF_OpenFontRW(rw, 1, px) : nullptr;
        if (font == nullptr) return nullptr;
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (outlinePx > 0) TTF_SetFontOutline(font, outlinePx);
        open.push_back({px, bold, outlinePx, font, clock});
        return font;
    }

    int Width(std::string_view text, int px, bool bold, int outlinePx = 0) {
        key.assign(text);
        key.push_back('\x1f');
        key.append(std::to_string(px)).push_back(bold ? 'b' : 'r');
        if (outlinePx > 0) key.append(std::to_string(outlinePx));
        if (auto it = widths.find(key); it != widths.end()) return it->second;
        TTF_Font* font = Font(px, bold, outlinePx);
        if (font == nullptr) return 0;
        line.assign(text);
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) w = 0;
        if (widths.size() >= kKeptWidths) widths.clear();
        widths.emplace(key, w);
        return w;
    }

    int LineSkip(int px, bool bold) {
        TTF_Font* font = Font(px, bold, 0);
        return font != nullptr ? TTF_FontLineSkip(font) : px;
    }

    /// One line in `rgb`, blended over a clear picture (ARGB8888); null for text of no width.
    SDL_Surface* Render(const std::string& text, int px, bool bold, int outlinePx, std::uint32_t rgb) {
        TTF_Font* font = Font(px, bold, outlinePx);
        if (font == nullptr) return nullptr;
        const SDL_Color c{static_cast<Uint8>((rgb >> 16) & 0xFF), static_cast<Uint8>((rgb >> 8) & 0xFF),
                          static_cast<Uint8>(rgb & 0xFF), 255};
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), c);
        if (s == nullptr || s->w <= 0 || s->h <= 0 || s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_FreeSurface(s);
            return nullptr;
        }
        return s;
    }

private:
    struct Open {
        int px;
        bool bold;
        int outlinePx;
        TTF_Font* font;
        unsigned long long used;
    };
    const std::vector<unsigned char>* data[2];
    bool ok;
    std::vector<Open> open;
    unsigned long long clock = 0;
    std::unordered_map<std::string, int> widths;
    std::string key;
    std::string line;
};

TextCache::TextCache(SDL_Renderer* target) : renderer(target) {
    const bool regular = ReadFile(kRegularFont, regularData);
    const bool bold = ReadFile(kBoldFont, boldData);
    if (!regular || !bold) {
        std::fprintf(stderr, "text: cannot read %s; install the fonts-dejavu-core package to see labels\n",
                     regular ? kBoldFont : kRegularFont);
        return;
    }
    fonts = std::make_unique<Fonts>(regularData, boldData);
    fontsOk = fonts->Ok();
    if (!fontsOk) {
        std::fprintf(stderr, "text: SDL_ttf could not start (%s); labels will not be drawn\n",
                     TTF_GetError());
        return;
    }
    entries.resize(kSlots);
    for (Entry& e : entries) e.text.reserve(32);
    index.assign(kIndexMask + 1, -1);
    spares.reserve(kMaxSpares);
}

TTF_Font* TextCache::Font(int px, bool bold, int outlinePx) {
    if (!fontsOk) return nullptr;
    return fonts->Font(std::clamp(px, kMinPx, kMaxPx), bold, std::clamp(outlinePx, 0, 64));
}

void TextCache::Prepare(int pictureHeight) {
    if (!fontsOk || fromGlyphs || pictureHeight <= 0 || pictureHeight == preparedHeight) return;
    preparedHeight = pictureHeight;
    // Those made for another height stay as ordinary textures, under the budgets.
    const auto ordinary = [&](Kept& k) {
        if (k.texture == nullptr || !k.prepared) return;
        k.prepared = false;
        ++made;
    };
    for (Entry& e : entries) {
        for (Kept& k : e.r.kept) ordinary(k);
    }
    for (Spare& sp : spares) ordinary(sp.kept);
    prepared = 0;
    preparedBytes = 0;
    std::size_t count = 0;
    for (const AheadSize& a : kAhead) {
        for (const int n : a.perWay) count += static_cast<std::size_t>(n);
    }
    spares.reserve(kMaxSpares + count);  // prepared textures given back always find room
    const float height = static_cast<float>(pictureHeight);
    const SDL_Rect pixel{0, 0, 1, 1};
    SDL_RenderSetClipRect(renderer, nullptr);  // a clipped copy would not be prepared
    for (const AheadSize& a : kAhead) {
        const int w = SizeClass(static_cast<int>(std::lround(a.width * height)));
        const int h = SizeClass(static_cast<int>(std::lround(a.height * height)));
        for (int way = 0; way < 4; ++way) {
            for (int i = 0; i < a.perWay[way]; ++i) {
                Kept k = NewTexture(w, h);
                if (k.texture == nullptr) return;
                --made;
                ++prepared;
                preparedBytes += Bytes(w, h);
                k.prepared = true;
                k.way = static_cast<std::int8_t>(way);
                // Drawn once in its way: a clear pixel, unscaled or stretched to two, opaque or
                // faded, which leaves the picture as it was.
                const bool scaled = way >= 2, faded = (way & 1) != 0;
                k.alphaMod = faded ? 128 : 255;
                SDL_SetTextureAlphaMod(k.texture, k.alphaMod);
                const SDL_Rect dst{0, 0, scaled ? 2 : 1, scaled ? 2 : 1};
                SDL_RenderCopy(renderer, k.texture, &pixel, &dst);
                spares.push_back({k, frame});
            }
        }
    }
    SDL_RenderFlush(renderer);
}

TextCache::~TextCache() {
    for (Entry& e : entries) {
        for (Kept& k : e.r.kept) DestroyTexture(k.texture);
    }
    for (Spare& s : spares) DestroyTexture(s.kept.texture);
}

void TextCache::DestroyTexture(SDL_Texture* t) {
    if (t == nullptr) return;
    SDL_DestroyTexture(t);
    ++counts.texturesDestroyed;
}

int TextCache::SizeClass(int n) {
    int top = 1;
    while (top * 2 <= n) top *= 2;
    const int step = std::max(4, top / 8);
    return (std::max(n, 1) + step - 1) / step * step;
}

int TextCache::Measure(std::string_view text, int px, bool bold) {
    if (!fontsOk || text.empty()) return 0;
    return fonts->Width(text, std::clamp(px, kMinPx, kMaxPx), bold);
}

int TextCache::MeasureLine(std::string_view text, int px, bool bold, int outlinePx) {
    if (!fontsOk || text.empty()) return 0;
    return fonts->Width(text, std::clamp(px, kMinPx, kMaxPx), bold, std::clamp(outlinePx, 0, 64));
}

int TextCache::LineSkip(int px, bool bold) {
    return fontsOk ? fonts->LineSkip(std::clamp(px, kMinPx, kMaxPx), bold) : px;
}

std::uint64_t TextCache::Hash(std::string_view text, int px, bool bold, std::uint32_t rgb, int outlinePx) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    h ^= (static_cast<std::uint64_t>(px) << 40) ^ (static_cast<std::uint64_t>(outlinePx) << 33) ^
         (static_cast<std::uint64_t>(bold) << 32) ^ rgb;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

TextCache::Entry* TextCache::Find(std::string_view text, int px, bool bold, std::uint32_t rgb, int outlinePx,
                                  std::uint64_t hash) {
    for (std::uint32_t i = static_cast<std::uint32_t>(hash) & kIndexMask; index[i] >= 0;
         i = (i + 1) & kIndexMask) {
        Entry& e = entries[static_cast<std::size_t>(index[i])];
        if (e.hash == hash && e.px == px && e.bold == bold && e.rgb == rgb && e.outlinePx == outlinePx &&
            e.text == text)
            return &e;
    }
    return nullptr;
}

void TextCache::Insert(int slot) {
    std::uint32_t i = static_cast<std::uint32_t>(entries[static_cast<std::size_t>(slot)].hash) & kIndexMask;
    while (index[i] >= 0) i = (i + 1) & kIndexMask;
    index[i] = slot;
}

void TextCache::Remove(int slot) {
    Entry& gone = entries[static_cast<std::size_t>(slot)];
    std::uint32_t hole = static_cast<std::uint32_t>(gone.hash) & kIndexMask;
    while (index[hole] != slot) hole = (hole + 1) & kIndexMask;
    index[hole] = -1;
    // Entries after the hole that probed past it move back into it.
    for (std::uint32_t j = (hole + 1) & kIndexMask; index[j] >= 0; j = (j + 1) & kIndexMask) {
        const std::uint32_t home =
            static_cast<std::uint32_t>(entries[static_cast<std::size_t>(index[j])].hash) & kIndexMask;
        const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!stays) {
            index[hole] = index[j];
            index[j] = -1;
            hole = j;
        }
    }
    gone.used = false;
    --live;
}

void TextCache::DestroySpare(std::size_t i) {
    const Kept k = spares[i].kept;
    spares[i] = spares.back();
    spares.pop_back();
    Destroy(k);
}

void TextCache::Destroy(const Kept& k) {
    if (k.prepared) {
        spares.push_back({k, frame});
        return;
    }
    bytes -= Bytes(k.w, k.h);
    --made;
    DestroyTexture(k.texture);
}

TextCache::Kept TextCache::NewTexture(int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (t == nullptr) return {};
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    ++counts.texturesCreated;
    ++made;
    bytes += Bytes(w, h);
    return {t, w, h, 255, -1, false};
}

void TextCache::Release(Entry& e) {
    for (Kept& k : e.r.kept) {
        if (k.texture == nullptr) continue;
        if (spares.size() < kMaxSpares) {
            spares.push_back({k, frame});
        } else {
            Destroy(k);
        }
        k.texture = nullptr;
    }
}

int TextCache::FreeSlot() {
    int oldest = -1;
    for (int i = 0; i < kSlots; ++i) {
        const Entry& e = entries[static_cast<std::size_t>(i)];
        if (!e.used) return i;
        if (oldest < 0 || e.r.lastUsed < entries[static_cast<std::size_t>(oldest)].r.lastUsed) oldest = i;
    }
    Release(entries[static_cast<std::size_t>(oldest)]);
    Remove(oldest);
    return oldest;
}

TextCache::Kept TextCache::TextureFor(int w, int h, int keepSlot, int way) {
    const long most = 2L * SizeClass(w) * SizeClass(h);
    // A texture drawn another way would be prepared anew by the renderer at every change of
    // way, so one is made instead while there is room: soon each way has textures of its own.
    const bool anyWay = BudgetedBytes() > kMaxBytes / 2;
    // How well a texture serves: 0 drawn this way (or never) and at most twice the string's
    // size class, 1 one made ahead that is larger, 2 drawn another way; -1 not at all.
    const auto tier = [&](const Kept& k) -> int {
        if (k.texture == nullptr || k.w < w || k.h < h) return -1;
        const bool close = static_cast<long>(k.w) * k.h <= most;
        if (!close && !k.prepared) return -1;
        if (k.way != way && k.way >= 0) return anyWay ? 2 : -1;
        return close ? 0 : 1;
    };
    // Ranks a texture: by tier, and among the larger ones made ahead the smaller first.
    const auto rank = [&](const Kept& k, int t) -> long {
        return (static_cast<long>(t) << 40) + (t == 1 ? static_cast<long>(k.w) * k.h : 0);
    };
    const auto area = [](const Kept& k) { return static_cast<long>(k.w) * k.h; };
    // Whether `k` of rank `r` serves better than `best` (none yet when null): a lower rank,
    // or the same rank and smaller.
    const auto beats = [&](const Kept& k, long r, const Kept* best, long bestRank) {
        return best == nullptr || r < bestRank || (r == bestRank && area(k) < area(*best));
    };
    // The best spare, the smallest of its rank.
    int spare = -1;
    long spareRank = 0;
    for (std::size_t i = 0; i < spares.size(); ++i) {
        const Kept& k = spares[i].kept;
        const int t = tier(k);
        if (t < 0) continue;
        const long r = rank(k, t);
        if (beats(k, r, spare < 0 ? nullptr : &spares[static_cast<std::size_t>(spare)].kept, spareRank)) {
            spare = static_cast<int>(i);
            spareRank = r;
        }
    }
    // The best texture of a string not drawn in this frame or the last, of the string drawn
    // longest ago among those of its rank.
    int from = -1, fromKept = 0;
    long fromRank = 0;
    for (int i = 0; i < kSlots && (spare < 0 || spareRank > 0); ++i) {
        const Entry& e = entries[static_cast<std::size_t>(i)];
        if (!e.used || i == keepSlot || e.r.lastUsed + 1 >= frame) continue;
        int pick = -1;
        long pickRank = 0;
        for (int k = 0; k < 4; ++k) {
            const int t = tier(e.r.kept[k]);
            if (t < 0) continue;
            const long r = rank(e.r.kept[k], t);
            if (beats(e.r.kept[k], r, pick < 0 ? nullptr : &e.r.kept[pick], pickRank)) {
                pick = k;
                pickRank = r;
            }
        }
        if (pick < 0 || (from >= 0 && pickRank > fromRank)) continue;
        if (from >= 0 && pickRank == fromRank &&
            e.r.lastUsed > entries[static_cast<std::size_t>(from)].r.lastUsed)
            continue;
        from = i;
        fromKept = pick;
        fromRank = pickRank;
    }
    if (spare >= 0 && (from < 0 || spareRank <= fromRank)) {
        const Kept k = spares[static_cast<std::size_t>(spare)].kept;
        spares[static_cast<std::size_t>(spare)] = spares.back();
        spares.pop_back();
        return k;
    }
    if (from >= 0) {
        Entry& e = entries[static_cast<std::size_t>(from)];
        const Kept k = e.r.kept[fromKept];
        e.r.kept[fromKept].texture = nullptr;
        Release(e);
        Remove(from);
        return k;
    }
    const Kept fresh = NewTexture(SizeClass(w), SizeClass(h));
    if (fresh.texture == nullptr) return {};
    // Over the budget: spares go first, oldest first, then strings not drawn in this frame.
    while (BudgetedBytes() > kMaxBytes) {
        std::size_t oldest = spares.size();
        for (std::size_t i = 0; i < spares.size(); ++i) {
            if (!spares[i].kept.prepared &&
                (oldest == spares.size() || spares[i].since < spares[oldest].since))
                oldest = i;
        }
        if (oldest == spares.size()) break;
        DestroySpare(oldest);
    }
    for (int i = 0; i < kSlots && BudgetedBytes() > kMaxBytes; ++i) {
        Entry& e = entries[static_cast<std::size_t>(i)];
        if (!e.used || i == keepSlot || e.r.lastUsed >= frame) continue;
        for (Kept& k : e.r.kept) {
            if (k.texture != nullptr) Destroy(k);
            k.texture = nullptr;
        }
        Remove(i);
    }
    return fresh;
}

TextCache::Rendered* TextCache::Get(std::string_view text, int px, bool bold, std::uint32_t rgb,
                                    int outlinePx, const DrawHint* hint) {
    if (text.empty() || !fontsOk) return nullptr;
    px = std::clamp(px, kMinPx, kMaxPx);
    outlinePx = std::clamp(outlinePx, 0, 64);
    rgb &= 0xFFFFFFu;
    const std::uint64_t hash = Hash(text, px, bold, rgb, outlinePx);
    if (Entry* e = Find(text, px, bold, rgb, outlinePx, hash)) {
        e->r.lastUsed = frame;
        return &e->r;
    }
    const int slot = FreeSlot();
    Entry& e = entries[static_cast<std::size_t>(slot)];
    e.text.assign(text);
    e.hash = hash;
    e.px = px;
    e.bold = bold;
    e.rgb = rgb;
    e.outlinePx = outlinePx;
    e.r = Rendered{};
    e.r.slot = slot;
    const Kept made = Made(e, slot, -1, hint);
    if (made.texture == nullptr) return nullptr;
    e.used = true;
    e.r.kept[0] = made;
    e.r.lastUsed = frame;
    Insert(slot);
    ++live;
    return &e.r;
}

TextCache::Kept TextCache::Made(Entry& e, int slot, int way, const DrawHint* hint) {
    SDL_Surface* line = fonts->Render(e.text, e.px, e.bold, e.outlinePx, e.rgb);
    if (line == nullptr) return {};
    const int w = line->w, h = line->h;
    if (way < 0) {
        // The size the painter will draw it at, computed as the painter does.
        const auto drawn = [&](int n) {
            return std::max(
                1, static_cast<int>(std::lround(static_cast<float>(n) * hint->scale * hint->outputScale)));
        };
        way = hint == nullptr ? 0 : Way(drawn(w) != w || drawn(h) != h, hint->faded);
    }
    Kept kept = TextureFor(w, h, slot, way);
    SDL_Texture* texture = kept.texture;
    if (texture == nullptr) {
        SDL_FreeSurface(line);
        return {};
    }
    // The text in the top-left corner; its last column and row once more beside it, so that a
    // renderer that filters past the edge of the part it draws reads what it would at the
    // edge of a texture of the text's own size. One upload of the padded picture.
    const int pw = std::min(w + 1, kept.w), ph = std::min(h + 1, kept.h);
    padded.resize(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph));
    for (int y = 0; y < ph; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(line->pixels) +
            static_cast<std::ptrdiff_t>(std::min(y, h - 1)) * line->pitch);
        std::uint32_t* dst = padded.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pw);
        std::copy(src, src + w, dst);
        if (pw > w) dst[w] = src[w - 1];
    }
    SDL_FreeSurface(line);
    const SDL_Rect area{0, 0, pw, ph};
    SDL_UpdateTexture(texture, &area, padded.data(), pw * 4);
    ++counts.uploads;
    if (kept.alphaMod != 255) SDL_SetTextureAlphaMod(texture, 255);
    kept.alphaMod = 255;
    e.r.source = SDL_Rect{0, 0, w, h};
    e.r.width = w;
    e.r.height = h;
    return kept;
}

TextCache::Kept& TextCache::TextureToDraw(Rendered& r, bool scaled, bool faded) {
    const int way = Way(scaled, faded);
    if (r.ways[way] < 0) {
        const bool first = r.ways[0] < 0 && r.ways[1] < 0 && r.ways[2] < 0 && r.ways[3] < 0;
        r.ways[way] = 0;
        for (std::int8_t k = 1; !first && k < 4 && r.slot >= 0; ++k) {
            if (r.kept[k].texture != nullptr) continue;
            // Drawn again into a texture of its own (never taken from the string's own slot).
            const Kept made = Made(entries[static_cast<std::size_t>(r.slot)], r.slot, way);
            if (made.texture != nullptr) {
                r.kept[k] = made;
                r.ways[way] = k;
            }
            break;
        }
    }
    Kept& kept = r.kept[r.ways[way]];
    kept.way = static_cast<std::int8_t>(way);
    return kept;
}

void TextCache::EndFrame(unsigned long long now) {
    frame = now + 1;
    if (frame % kSweepEvery != 0) return;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        Entry& e = entries[static_cast<std::size_t>(i)];
        if (e.used && e.r.lastUsed + kKeepFrames < frame) {
            Release(e);
            Remove(i);
        }
    }
    // Spare textures stay for new strings while they take little room, so that the textures
    // of a game's labels are made once; above that, those not taken for a while go.
    for (std::size_t i = 0; i < spares.size();) {
        if (!spares[i].kept.prepared && BudgetedBytes() > kMaxBytes / 4 &&
            spares[i].since + kKeepFrames < frame) {
            DestroySpare(i);
        } else {
            ++i;
        }
    }
}
