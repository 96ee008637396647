/*
 * Compares SoftBlit's fills and blended copies with SDL's software renderer. An Op describes one
 * piece of work, Scene::Draw carries it out on an SDL surface and on a separate buffer that began
 * with the same pixels, and Scene::Differences reports where the two part. Ops come from a fixed
 * table of edge cases and from seeded random sweeps, which are repeated for each CPU path. The
 * active path is shared by the whole process, so tests that switch it hold a PathGuard. The last
 * tests check the path choice, the accepted target format and the division the blending rests on.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/render/SoftBlit.h"
#include "platform/render/SoftBlitRows.h"

// The kernels must write what SDL's own software renderer writes, every byte of every pixel: each
// case draws the same thing both ways on copies of one random target and compares them whole.
namespace {
using SoftBlit::Path;

/// Pixels with alpha, in runs as pictures have them (the kernels take runs of clear or solid pixels
/// by a shorter way): a quarter clear, a quarter solid, the rest anything.
class RandomPixels {
public:
    explicit RandomPixels(std::mt19937& rng) : rng(rng) {}
    std::uint32_t Next() {
        // One call in eight picks the kind anew, so runs last eight pixels or more on average.
        // Kinds 2 and 3 both mean a random alpha, which makes up the half that is neither clear
        // nor solid. Clear pixels keep random colour bits, so a kernel that lets them into the
        // result is caught.
        if (rng() % 8 == 0) kind = rng() % 4;
        const std::uint32_t alpha = kind == 0 ? 0u : kind == 1 ? 255u : rng() & 0xFFu;
        return (alpha << 24) | (rng() & 0xFFFFFFu);
    }

private:
    // Borrowed from the caller: each pixel advances the same sequence that later picks sizes and
    // ops.
    std::mt19937& rng;
    std::uint32_t kind = 0;
};

/// An ARGB8888 picture kept twice: as an SDL texture and as our own pixels with a wider pitch.
struct Picture {
    // The three extra columns of each row keep the filler value, so a kernel that steps by width
    // and not by pitch, or reads past a row's end, brings in pixels that SDL never sees.
    Picture(SDL_Renderer* renderer, int w, int h, std::mt19937& rng, bool everyAlpha)
        : width(w), height(h), pitch(w + 3), pixels(static_cast<std::size_t>(pitch) * h, 0xDEADBEEFu) {
        RandomPixels random(rng);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint32_t p = random.Next();
                // Every alpha value in turn, so that each case meets all of them.
                if (everyAlpha) p = (p & 0xFFFFFFu) | (static_cast<std::uint32_t>((y * w + x) & 0xFF) << 24);
                pixels[static_cast<std::size_t>(y) * pitch + x] = p;
            }
        }
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        // SDL wants the pitch in bytes while ours counts pixels: a picture 32 wide has a pitch of
        // 35 pixels, or 140 bytes.
        SDL_UpdateTexture(texture, nullptr, pixels.data(), pitch * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        // SDL takes a new texture's scale mode from a global hint, so it is set here to keep the
        // result independent of that hint.
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    }
    // Destroying a renderer also destroys its textures, so a Picture has to go before the Scene
    // whose renderer it uses. Declaring it after the Scene gives that order.
    ~Picture() { SDL_DestroyTexture(texture); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The view points into `pixels` and holds no copy, so it must not outlive the Picture.
    PixelView View() { return {pixels.data(), width, height, pitch}; }

    int width;
    int height;
    // Counted in pixels. It has to stay declared before `pixels`, because members are initialised
    // in order of declaration and the buffer's size is computed from it.
    int pitch;
    std::vector<std::uint32_t> pixels;
    SDL_Texture* texture = nullptr;
};

// One draw, independent of any target. `src` matters only for a copy, and `clip` only when
// `clipped` is set.
struct Op {
    enum class Kind { Fill, BlendFill, Copy } kind = Kind::Fill;
    PixelRect rect;  // the fill's rect, or the copy's dst
    PixelRect src;
    SDL_Color colour{};  // a copy's alpha mod is colour.a
    bool clipped = false;
    PixelRect clip;
};

// Gives the text for failure messages, enough to rebuild the op by hand: a clipped blend fill
// reads "fill {0,0,10,10} blend a=77 clip {20,20,5,5}".
std::string Describe(const Op& op) {
    auto rect = [](const PixelRect& r) {
        return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
               std::to_string(r.h) + "}";
    };
    std::string s = op.kind == Op::Kind::Copy ? "copy src " + rect(op.src) + " dst " : "fill ";
    s += rect(op.rect) + (op.kind == Op::Kind::BlendFill ? " blend" : "") +
         " a=" + std::to_string(op.colour.a);
    if (op.clipped) s += " clip " + rect(op.clip);
    return s;
}

/// SDL's software renderer on an RGB888 surface of random pixels, and our copy of the same pixels
/// with a wider pitch.
class Scene {
public:
    Scene(int w, int h, std::mt19937& rng)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888)),
          renderer(SDL_CreateSoftwareRenderer(surface)),
          pitch(w + 5),
          ours(static_cast<std::size_t>(pitch) * h) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // All 32 bits are random, the unused top byte included, so what a draw does to
                // that byte is compared as well.
                const std::uint32_t p = rng();
                Theirs(x, y) = p;
                ours[static_cast<std::size_t>(y) * pitch + x] = p;
            }
        }
        // The padding beyond each row must stay as it is.
        for (int y = 0; y < h; ++y)
            for (int x = w; x < pitch; ++x) ours[static_cast<std::size_t>(y) * pitch + x] = 0x5A5A5A5Au;
    }
    ~Scene() {
        // The renderer draws into the surface, so it goes first.
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SDL_Renderer* Renderer() { return renderer; }
    int Width() const { return surface->w; }
    int Height() const { return surface->h; }

    /// Draws `op` both ways; returns whether SDL changed any pixel.
    bool Draw(const Op& op, Picture* picture) {
        // `picture` is used only by copies. The snapshot is taken before anything is drawn, as SDL
        // changes the surface in place.
        const std::vector<std::uint32_t> before = TheirPixels();
        if (op.clipped) {
            const SDL_Rect c{op.clip.x, op.clip.y, op.clip.w, op.clip.h};
            SDL_RenderSetClipRect(renderer, &c);
        } else {
            // The renderer remembers its clip from one draw to the next. Without this reset an
            // unclipped op would still be cut by the clip of an earlier step, while the kernels
            // get theirs afresh with each call.
            SDL_RenderSetClipRect(renderer, nullptr);
        }
        // The op's clip is passed on as it is, even where it reaches past the target, so the
        // kernels have to cut it to the target themselves.
        const PixelRect clip = op.clipped ? op.clip : PixelRect{0, 0, Width(), Height()};
        const PixelView target{ours.data(), Width(), Height(), pitch};
        const SDL_Rect r{op.rect.x, op.rect.y, op.rect.w, op.rect.h};
        const SDL_Color c = op.colour;
        switch (op.kind) {
            case Op::Kind::Fill:
            case Op::Kind::BlendFill: {
                const bool blend = op.kind == Op::Kind::BlendFill;
                SDL_SetRenderDrawBlendMode(renderer, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
                SDL_RenderFillRect(renderer, &r);
                if (blend) {
                    SoftBlit::FillBlend(target, clip, op.rect, c.r, c.g, c.b, c.a);
                } else {
                    // No alpha is passed: with blending off, SDL writes the colour without mixing,
                    // whatever alpha the random ops carry.
                    SoftBlit::FillOpaque(target, clip, op.rect, c.r, c.g, c.b);
                }
                break;
            }
            case Op::Kind::Copy: {
                const SDL_Rect s{op.src.x, op.src.y, op.src.w, op.src.h};
                // The alpha mod stays with the texture, so it is set for every copy, 255 included;
                // otherwise the value of the previous copy would still apply.
                SDL_SetTextureAlphaMod(picture->texture, c.a);
                SDL_RenderCopy(renderer, picture->texture, &s, &r);
                SoftBlit::CopyBlend(target, clip, picture->View(), op.src, op.rect, c.a);
                break;
            }
        }
        // SDL queues render commands. Without the flush the surface could still hold the old
        // pixels when it is read here and in Differences.
        SDL_RenderFlush(renderer);
        // Whole pixels are compared, so a draw that alters nothing but the top byte counts as a
        // change, as the blend fill with alpha 0 does.
        return TheirPixels() != before;
    }

    /// Empty when both targets hold the same bytes, else where and how they differ.
    std::string Differences() const {
        int count = 0;
        std::string first;
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < pitch; ++x) {
                const std::uint32_t mine = ours[static_cast<std::size_t>(y) * pitch + x];
                // Columns past the width exist only in our buffer. They are checked against the
                // filler, which catches a kernel that writes beyond the end of a row.
                const std::uint32_t theirs = x < Width() ? Theirs(x, y) : 0x5A5A5A5Au;
                if (mine == theirs) continue;
                if (count++ == 0) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "(%d,%d) %08X instead of %08X", x, y, mine, theirs);
                    first = buf;
                }
            }
        }
        return count == 0 ? std::string() : std::to_string(count) + " pixels differ, first " + first;
    }

private:
    // The surface's pitch is in bytes, hence the division by 4. The method is const and still
    // returns a writable reference, since the pixels belong to the surface and not to this object;
    // the constructor fills them through it.
    std::uint32_t& Theirs(int x, int y) const {
        return static_cast<std::uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x];
    }
    std::vector<std::uint32_t> TheirPixels() const {
        const auto* p = static_cast<const std::uint32_t*>(surface->pixels);
        return {p, p + static_cast<std::size_t>(surface->pitch / 4) * surface->h};
    }

    // The order of these members matters: the renderer is made from the surface, and the size of
    // `ours` from `pitch`.
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    int pitch;
    std::vector<std::uint32_t> ours;
};

/// Keeps the kernels on one path for a test and puts the chosen one back after it.
class PathGuard {
public:
    // The path is read here, so a guard has to be built before the test calls UsePath. The
    // destructor puts it back even when a skip or a failed assertion leaves the test early.
    PathGuard() : chosen(SoftBlit::ActivePath()) {}
    ~PathGuard() { SoftBlit::UsePath(chosen); }
    PathGuard(const PathGuard&) = delete;
    PathGuard& operator=(const PathGuard&) = delete;

private:
    Path chosen;
};

constexpr int kTableW = 64;
constexpr int kTableH = 48;
constexpr int kPictureW = 32;  // 32 x 8 pixels hold every alpha value once
constexpr int kPictureH = 8;

struct Case {
    const char* name;
    Op op;
    bool changes;  // whether SDL changes any pixel
};

// The three channels differ, so a kernel that swaps two of them writes a different pixel.
constexpr SDL_Color Colour(int a) {
    return {200, 70, 31, static_cast<Uint8>(a)};
}

Op Fill(PixelRect rect, int a, bool blend = false) {
    return {blend ? Op::Kind::BlendFill : Op::Kind::Fill, rect, {}, Colour(a)};
}
Op Copy(PixelRect src, PixelRect dst, int alpha) {
    // The arguments come source first, but Op declares its destination `rect` before `src`, and
    // these braces fill members in that order.
    return {Op::Kind::Copy, dst, src, Colour(alpha)};
}
Op Clipped(Op op, PixelRect clip) {
    op.clipped = true;
    op.clip = clip;
    return op;
}

// The last column records what SDL does, which is not uniform: a fill of zero or negative size
// still paints one pixel, while a copy to such a rect paints none. The copy 70000 wide draws
// nothing at full alpha but does draw with an alpha mod. A row marked false also shows that the
// kernel leaves the target alone.
const Case kCases[] = {
    {"opaque fill inside", Fill({3, 4, 20, 9}, 255), true},
    {"opaque fill past every edge", Fill({-5, -7, 80, 60}, 255), true},
    {"opaque fill of zero size fills one pixel", Fill({10, 10, 0, 0}, 255), true},
    {"opaque fill of negative size fills one pixel", Fill({10, 10, -4, -9}, 255), true},
    {"opaque fill outside draws nothing", Fill({64, 5, 10, 10}, 255), false},
    {"opaque fill clipped", Clipped(Fill({0, 0, 64, 48}, 255), {10, 12, 7, 30}), true},
    {"blend fill half", Fill({-3, 2, 30, 70}, 128, true), true},
    {"blend fill clear still clears the top byte", Fill({1, 1, 40, 40}, 0, true), true},
    {"blend fill solid", Fill({5, 40, 59, 8}, 255, true), true},
    {"blend fill alpha 1", Fill({0, 0, 64, 48}, 1, true), true},
    {"blend fill clip past the edges", Clipped(Fill({0, 0, 64, 48}, 77, true), {-10, 40, 200, 40}), true},
    {"blend fill outside the clip", Clipped(Fill({0, 0, 10, 10}, 77, true), {20, 20, 5, 5}), false},
    {"copy whole", Copy({0, 0, 32, 8}, {5, 6, 32, 8}, 255), true},
    {"copy past left and top", Copy({0, 0, 32, 8}, {-9, -3, 32, 8}, 255), true},
    {"copy past right and bottom", Copy({0, 0, 32, 8}, {50, 44, 32, 8}, 255), true},
    {"copy a part", Copy({7, 2, 11, 5}, {20, 20, 11, 5}, 255), true},
    {"copy a part past the picture's edges", Copy({-4, -2, 40, 12}, {3, 3, 32, 8}, 255), true},
    {"copy with alpha mod", Copy({0, 0, 32, 8}, {1, 30, 32, 8}, 128), true},
    {"copy with alpha mod 254", Copy({0, 0, 32, 8}, {-1, 30, 32, 8}, 254), true},
    {"copy with alpha mod 1", Copy({0, 0, 32, 8}, {30, -1, 32, 8}, 1), true},
    {"copy with alpha mod 0 clears the top byte", Copy({0, 0, 32, 8}, {30, 20, 32, 8}, 0), true},
    {"copy clipped", Clipped(Copy({0, 0, 32, 8}, {5, 6, 32, 8}, 255), {9, 0, 13, 11}), true},
    {"copy scaled up by 3", Copy({0, 0, 16, 8}, {2, 3, 48, 24}, 255), true},
    {"copy scaled down by 5", Copy({0, 0, 32, 8}, {2, 3, 6, 1}, 255), true},
    {"copy scaled up, alpha mod", Copy({3, 1, 13, 5}, {2, 3, 39, 35}, 99), true},
    {"copy scaled unevenly", Copy({1, 1, 29, 7}, {0, 0, 64, 47}, 255), true},
    {"copy scaled, clip cuts it", Clipped(Copy({0, 0, 32, 8}, {1, 2, 61, 43}, 255), {7, 5, 23, 31}), true},
    {"copy scaled, clip cuts it, alpha mod", Clipped(Copy({2, 0, 27, 8}, {0, 1, 63, 41}, 200), {3, 9, 50, 7}),
     true},
    {"copy scaled past every edge", Copy({0, 0, 32, 8}, {-7, -5, 96, 72}, 255), true},
    {"copy scaled past the right edge, alpha mod", Copy({0, 0, 32, 8}, {40, 2, 35, 9}, 140), true},
    {"copy scaled past an edge, clipped", Clipped(Copy({0, 0, 32, 8}, {-7, 3, 45, 40}, 255), {0, 0, 20, 20}),
     true},
    {"copy scaled past an edge, alpha mod 0", Copy({0, 0, 32, 8}, {-7, 3, 45, 40}, 0), true},
    {"copy scaled to one pixel", Copy({0, 0, 32, 8}, {9, 9, 1, 1}, 255), true},
    {"copy of one pixel scaled up", Copy({31, 7, 1, 1}, {-3, 9, 20, 20}, 255), true},
    {"copy to a rect of zero size", Copy({0, 0, 32, 8}, {9, 9, 0, 5}, 255), false},
    {"copy to a rect of negative size", Copy({0, 0, 32, 8}, {9, 9, -5, 5}, 255), false},
    {"copy of a part of zero size", Copy({3, 3, 0, 4}, {9, 9, 5, 5}, 255), false},
    {"copy of a part outside the picture", Copy({32, 0, 4, 4}, {9, 9, 5, 5}, 255), false},
    {"copy outside the target", Copy({0, 0, 32, 8}, {-32, 0, 32, 8}, 255), false},
    {"copy scaled outside the clip", Clipped(Copy({0, 0, 32, 8}, {0, 0, 30, 30}, 255), {40, 40, 5, 5}),
     false},
    {"copy scaled beyond SDL's limit, full alpha", Copy({0, 0, 32, 8}, {-5, 2, 70000, 3}, 255), false},
    {"copy scaled beyond SDL's limit, alpha mod", Copy({0, 0, 32, 8}, {-5, 2, 70000, 3}, 100), true},
};

// GoogleTest finds this through the namespace of Case, so it has to stay in the same one. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class SoftBlitCase : public ::testing::TestWithParam<Case> {};

TEST_P(SoftBlitCase, WritesWhatSdlWrites) {
    const Case& c = GetParam();
    std::mt19937 rng(7);
    Scene scene(kTableW, kTableH, rng);
    // 32 by 8 pixels with `everyAlpha` set let an unscaled copy of the whole picture meet all 256
    // alpha values.
    Picture picture(scene.Renderer(), kPictureW, kPictureH, rng, true);
    EXPECT_EQ(scene.Draw(c.op, &picture), c.changes) << Describe(c.op);
    EXPECT_EQ(scene.Differences(), "") << Describe(c.op);
}

INSTANTIATE_TEST_SUITE_P(Table, SoftBlitCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique: "copy scaled up, alpha mod" becomes
                             // "copy_scaled_up__alpha_mod". Two case names must therefore differ
                             // in more than punctuation. The cast is needed because isalnum is
                             // undefined for negative values.
                             for (const char* p = param.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Both ends are included, and `lo` must not exceed `hi`. Standard libraries may map the
// generator's output differently, so one seed can mean other work elsewhere.
int Between(std::mt19937& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

std::uint8_t AlphaOfSomeClass(std::mt19937& rng) {
    static constexpr int kClasses[] = {0, 1, 127, 128, 254, 255};
    // Picks 0 to 5 take one of the listed values, 6 and 7 any alpha. The values at and next to the
    // ends and the middle thus come up far more often than by plain chance.
    const int pick = Between(rng, 0, 7);
    return static_cast<std::uint8_t>(pick < 6 ? kClasses[pick] : Between(rng, 0, 255));
}

/// A size scaled from `n`: the same, up or down by an odd factor, or anything.
int ScaledSize(std::mt19937& rng, int n, int most) {
    static constexpr int kFactors[] = {3, 5, 7};
    const int factor = kFactors[Between(rng, 0, 2)];
    switch (Between(rng, 0, 4)) {
        case 0:
        case 1:
            return n;
        case 2:
            return n * factor;
        case 3:
            // Small sizes divide to zero: 5 / 7 is 0, and the result is then 0 or 1, so empty
            // destinations turn up too. 32 / 5 gives 6, which the maximum leaves alone.
            return std::max(n / factor, Between(rng, 0, 1));
        default:
            return Between(rng, -2, most);
    }
}

Op RandomOp(std::mt19937& rng, int w, int h, const Picture& picture) {
    Op op;
    // Two of the six kinds are fills and four are copies, so copies make up about two thirds of
    // the work.
    const int kind = Between(rng, 0, 5);
    op.colour = {static_cast<Uint8>(rng()), static_cast<Uint8>(rng()), static_cast<Uint8>(rng()),
                 AlphaOfSomeClass(rng)};
    if (kind < 2) {
        op.kind = kind == 0 ? Op::Kind::Fill : Op::Kind::BlendFill;
        op.rect = {Between(rng, -8, w - 1), Between(rng, -8, h - 1), Between(rng, -3, w + 8),
                   Between(rng, -3, h + 8)};
    } else {
        op.kind = Op::Kind::Copy;
        const int pw = picture.width;
        const int ph = picture.height;
        op.src = Between(rng, 0, 2) == 0 ? PixelRect{0, 0, pw, ph}
                                         : PixelRect{Between(rng, -4, pw - 1), Between(rng, -4, ph - 1),
                                                     Between(rng, 0, pw + 4), Between(rng, 0, ph + 4)};
        // The size of the part SDL keeps, so that unscaled copies come often.
        const int partW = std::min(op.src.x + op.src.w, pw) - std::max(op.src.x, 0);
        // A part from y = -2 with height 12 in a picture 8 high keeps min(10, 8) - max(-2, 0) = 8
        // rows. The result is zero or less when the part misses the picture, which is why it is
        // raised to 1 before scaling.
        const int partH = std::min(op.src.y + op.src.h, ph) - std::max(op.src.y, 0);
        const int dw = ScaledSize(rng, std::max(partW, 1), 3 * w);
        const int dh = ScaledSize(rng, std::max(partH, 1), 3 * h);
        // A destination 20 wide starts at -13 at the lowest, which leaves 7 columns on the target.
        // Starts at `w` and `w + 1` lie just outside it and should draw nothing.
        op.rect = {Between(rng, -std::max(dw, 0) / 2 - 3, w + 1),
                   Between(rng, -std::max(dh, 0) / 2 - 3, h + 1), dw, dh};
    }
    if (Between(rng, 0, 3) == 0) {
        op.clipped = true;
        op.clip = {Between(rng, -10, w - 1), Between(rng, -10, h - 1), Between(rng, 1, w + 10),
                   Between(rng, 1, h + 10)};
    }
    return op;
}

/// Draws seeded random work both ways, comparing after every step.
void Sweep(unsigned seed, int scenes) {
    // The ten steps of a scene draw over each other, so each op also meets pixels that earlier
    // ones left behind. Widths from 1 upwards include rows too short for a full vector and rows
    // with pixels left over.
    std::mt19937 rng(seed);
    int ops = 0;
    int changed = 0;
    for (int i = 0; i < scenes; ++i) {
        Scene scene(Between(rng, 1, 77), Between(rng, 1, 61), rng);
        Picture picture(scene.Renderer(), Between(rng, 1, 40), Between(rng, 1, 30), rng, false);
        for (int step = 0; step < 10; ++step) {
            const Op op = RandomOp(rng, scene.Width(), scene.Height(), picture);
            changed += scene.Draw(op, &picture);
            ++ops;
            const std::string diff = scene.Differences();
            // A failure returns from Sweep at once, as later steps would only repeat the same
            // difference. The caller carries on after the call.
            ASSERT_EQ(diff, "") << "scene " << i << " step " << step << ": " << Describe(op);
        }
    }
    // The sweep is only worth something if most of its work really draws.
    EXPECT_GT(changed, ops / 2);
}

TEST(SoftBlit, RandomWorkWritesWhatSdlWrites) {
    Sweep(1, 1000);
}

}  // namespace

namespace SoftBlit {
// The argument's type lives in SoftBlit, and GoogleTest looks for the printer there; this is why
// the unnamed namespace is closed and opened again around it.
void PrintTo(Path path, std::ostream* out) {
    *out << (path == Path::Portable ? "Portable" : path == Path::Sse2 ? "Sse2" : "Avx2");
}
}  // namespace SoftBlit

namespace {
class SoftBlitPath : public ::testing::TestWithParam<Path> {};

TEST_P(SoftBlitPath, RandomWorkOnThisPathWritesWhatSdlWrites) {
    PathGuard guard;
    // UsePath returns false when the path cannot run here, so the test is skipped and not failed
    // on an older CPU.
    if (!SoftBlit::UsePath(GetParam())) GTEST_SKIP() << "this CPU lacks the path";
    ASSERT_EQ(SoftBlit::ActivePath(), GetParam());
    // Adding the path's value to the seed gives each path its own sequence, here 500 scenes of ten
    // draws.
    Sweep(100 + static_cast<unsigned>(GetParam()), 500);
}

INSTANTIATE_TEST_SUITE_P(Paths, SoftBlitPath, ::testing::Values(Path::Portable, Path::Sse2, Path::Avx2),
                         [](const ::testing::TestParamInfo<Path>& param) {
                             return std::string(param.param == Path::Portable ? "Portable"
                                                : param.param == Path::Sse2   ? "Sse2"
                                                                              : "Avx2");
                         });

TEST(SoftBlit, RunsOnTheBestPathTheCpuHas) {
    PathGuard guard;
    const Path best = __builtin_cpu_supports("avx2")   ? Path::Avx2
                      : __builtin_cpu_supports("sse2") ? Path::Sse2
                                                       : Path::Portable;
    // This expects the path chosen at start, so it holds only if tests that ran earlier in the
    // process have put theirs back.
    EXPECT_EQ(SoftBlit::ActivePath(), best);
    EXPECT_TRUE(SoftBlit::UsePath(Path::Portable));
    EXPECT_EQ(SoftBlit::ActivePath(), Path::Portable);
}

TEST(SoftBlit, DrawsIntoRgb888TargetsOnly) {
    EXPECT_TRUE(SoftBlit::Supports(SDL_PIXELFORMAT_RGB888));
    // ARGB8888 is refused as a target although the pictures copied from use it.
    EXPECT_FALSE(SoftBlit::Supports(SDL_PIXELFORMAT_ARGB8888));
    EXPECT_FALSE(SoftBlit::Supports(SDL_PIXELFORMAT_RGB565));
}

TEST(SoftBlit, DividesBy255ExactlyOverEverySixteenBitValue) {
    // The product of two 8-bit values is at most 255 × 255 = 65025, so this range covers each such
    // product with room for a rounding term.
    for (std::uint32_t n = 0; n <= 0xFFFFu; ++n) ASSERT_EQ(SoftBlitRows::Div255(n), n / 255) << n;
}
}  // namespace
