#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// Engine-internal: DejaVu Sans (regular and bold) at any pixel size, and the textures of
/// rendered strings, kept while they are drawn so per-frame labels render only when their
/// text, size or colour changes.
class TextCache {
public:
    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint8_t alphaMod = 255;
        unsigned long long lastUsed = 0;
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
    /// Distance in pixels from one line to the next.
    int LineSkip(int px, bool bold);
    /// The texture of one line of text in colour `rgb` (0xRRGGBB), drawn with an outline of
    /// `outlinePx` around the glyphs when above 0 (the texture then is that much larger on
    /// every side). Null for empty text or when the fonts are missing.
    Rendered* Get(std::string_view text, int px, bool bold, std::uint32_t rgb, int outlinePx);

    /// Drops textures that have not been drawn for a while; call once a frame.
    void EndFrame(unsigned long long frame);
    std::size_t TextureCount() const { return textures.size(); }

private:
    TTF_Font* Font(int px, bool bold, int outlinePx);

    SDL_Renderer* renderer;
    bool fontsOk = false;
    std::vector<unsigned char> regularData;
    std::vector<unsigned char> boldData;
    std::map<std::uint64_t, TTF_Font*> fonts;
    std::unordered_map<std::string, Rendered> textures;
    unsigned long long frame = 0;
    std::string key;  // reused lookup key
    static constexpr std::size_t kMaxWidths = 8192;
    std::unordered_map<std::string, int> widths;  // measured widths by text, size and weight
    std::string measureKey;
};
