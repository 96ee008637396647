#include "platform/render/TextCache.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {
constexpr std::size_t kMaxTextures = 768;
constexpr unsigned long long kKeepFrames = 120;
constexpr std::size_t kMaxFonts = 128;

bool ReadFile(const char* path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamsize size = in.tellg();
    if (size <= 0) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}
}  // namespace

TextCache::TextCache(SDL_Renderer* target) : renderer(target) {
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "text: SDL_ttf failed to start (%s); labels will not be drawn\n",
                     TTF_GetError());
        return;
    }
    const bool regular = ReadFile(kRegularFont, regularData);
    const bool bold = ReadFile(kBoldFont, boldData);
    fontsOk = regular && bold;
    if (!fontsOk) {
        std::fprintf(stderr, "text: cannot read %s; install the fonts-dejavu-core package to see labels\n",
                     regular ? kBoldFont : kRegularFont);
    }
}

TextCache::~TextCache() {
    for (auto& [k, r] : textures) SDL_DestroyTexture(r.texture);
    textures.clear();
    for (auto& [k, f] : fonts) TTF_CloseFont(f);
    fonts.clear();
    if (TTF_WasInit() > 0) TTF_Quit();
}

TTF_Font* TextCache::Font(int px, bool bold, int outlinePx) {
    if (!fontsOk) return nullptr;
    px = std::clamp(px, kMinPx, kMaxPx);
    outlinePx = std::clamp(outlinePx, 0, 64);
    const std::uint64_t k = (static_cast<std::uint64_t>(px) << 16) |
                            (static_cast<std::uint64_t>(outlinePx) << 1) | (bold ? 1u : 0u);
    auto it = fonts.find(k);
    if (it != fonts.end()) return it->second;
    if (fonts.size() >= kMaxFonts) {
        // Fonts are cheap to open again from memory; textures made with them stay valid.
        for (auto& [fk, f] : fonts) TTF_CloseFont(f);
        fonts.clear();
    }
    const std::vector<unsigned char>& data = bold ? boldData : regularData;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    TTF_Font* font = TTF_OpenFontRW(rw, 1, px);
    if (font == nullptr) return nullptr;
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outlinePx > 0) TTF_SetFontOutline(font, outlinePx);
    fonts.emplace(k, font);
    return font;
}

int TextCache::Measure(std::string_view text, int px, bool bold) {
    if (!fontsOk || text.empty()) return 0;
    // Measured once per text and size: measuring shapes the text again, which allocates.
    measureKey.assign(text);
    measureKey.push_back('\x1f');
    measureKey.append(std::to_string(px)).push_back(bold ? 'b' : 'r');
    if (auto it = widths.find(measureKey); it != widths.end()) return it->second;
    TTF_Font* font = Font(px, bold, 0);
    if (font == nullptr) return 0;
    int w = 0, h = 0;
    TTF_SizeUTF8(font, std::string(text).c_str(), &w, &h);
    if (widths.size() >= kMaxWidths) widths.clear();
    widths.emplace(measureKey, w);
    return w;
}

int TextCache::LineSkip(int px, bool bold) {
    TTF_Font* font = Font(px, bold, 0);
    return font ? TTF_FontLineSkip(font) : px;
}

TextCache::Rendered* TextCache::Get(std::string_view text, int px, bool bold, std::uint32_t rgb,
                                    int outlinePx) {
    if (text.empty() || !fontsOk) return nullptr;
    key.assign(text);
    key.push_back('\x1f');
    key.append(std::to_string(px)).push_back(bold ? 'b' : 'r');
    key.append(std::to_string(rgb & 0xFFFFFFu)).push_back('o');
    key.append(std::to_string(outlinePx));
    auto it = textures.find(key);
    if (it != textures.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }
    TTF_Font* font = Font(px, bold, outlinePx);
    if (font == nullptr) return nullptr;
    const SDL_Color c{static_cast<Uint8>((rgb >> 16) & 0xFF), static_cast<Uint8>((rgb >> 8) & 0xFF),
                      static_cast<Uint8>(rgb & 0xFF), 255};
    const std::string s(text);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, s.c_str(), c);
    if (surface == nullptr) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    Rendered r;
    r.width = surface->w;
    r.height = surface->h;
    SDL_FreeSurface(surface);
    if (texture == nullptr) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    r.texture = texture;
    r.lastUsed = frame;
    return &textures.emplace(key, r).first->second;
}

void TextCache::EndFrame(unsigned long long now) {
    frame = now;
    if (textures.size() <= kMaxTextures) return;
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.lastUsed + kKeepFrames < now || textures.size() > 2 * kMaxTextures) {
            SDL_DestroyTexture(it->second.texture);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}
