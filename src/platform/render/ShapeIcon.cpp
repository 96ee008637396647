/*
 * Paints an icon by measuring each pixel's centre against the layers' signed distances and
 * blending the layers in list order, so later ones cover earlier ones. Colours stay straight-alpha
 * floats until a pixel is finished and are rounded to bytes only once. ToRgba then reorders such
 * packed pixels into bytes.
 */
#include "platform/render/ShapeIcon.h"

#include <algorithm>
#include <cmath>

#include "platform/render/ShapeRaster.h"

namespace {
// Porter-Duff "over" of a straight-alpha colour onto a straight-alpha pixel.
void Over(float (&dst)[4], const Color& c, float coverage) {
    const float a = c.a * coverage;
    const float outA = a + dst[3] * (1.0f - a);
    // With no alpha on either side, the division below would be by zero.
    if (outA <= 0.0f) return;
    const float src[3] = {c.r, c.g, c.b};
    // Needs the old dst[3], so the alpha is stored after the loop. White at a = 0.5 over opaque
    // black gives outA = 1 and channels of 0.5.
    for (int k = 0; k < 3; ++k) dst[k] = (src[k] * a + dst[k] * dst[3] * (1.0f - a)) / outA;
    dst[3] = outA;
}

std::uint32_t Byte(float v) {
    // The cast truncates, so the added half rounds to nearest: 0.5 becomes 128.
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

std::vector<std::uint32_t> ShapeIcon::Draw(const std::vector<Layer>& layers, int size) {
    std::vector<std::uint32_t> pixels;
    if (size <= 0) return pixels;
    const auto s = static_cast<float>(size);
    pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (const Layer& layer : layers) {
                // The pixel's centre in the layer's frame, in pixels, y up, turned back by the
                // layer's rotation.
                const float dx = static_cast<float>(i) + 0.5f - layer.centreX * s;
                const float dy = layer.centreY * s - (static_cast<float>(j) + 0.5f);
                const float r = -layer.degrees * kPi / 180.0f;
                const float px = dx * std::cos(r) - dy * std::sin(r);
                const float py = dx * std::sin(r) + dy * std::cos(r);
                // Subtracting moves the edge outwards: at size 64 a grow of 0.05 puts it 3.2
                // pixels further out, where coverage is 0.5.
                const float d =
                    ShapeRaster::Distance(layer.style, layer.width * s, layer.height * s, px, py) -
                    layer.grow * s;
                // Coverage as the game's sprites have it: half a pixel of soft edge.
                const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (coverage > 0.0f) Over(rgba, layer.color, coverage);
            }
            pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(size) +
                   static_cast<std::size_t>(i)] =
                (Byte(rgba[3]) << 24) | (Byte(rgba[0]) << 16) | (Byte(rgba[1]) << 8) | Byte(rgba[2]);
        }
    }
    return pixels;
}

std::vector<unsigned char> ShapeIcon::ToRgba(const std::vector<std::uint32_t>& argb) {
    std::vector<unsigned char> bytes;
    bytes.reserve(argb.size() * 4);
    for (const std::uint32_t p : argb) {
        // Shifting keeps the R, G, B, A order whatever the machine's byte order.
        bytes.push_back(static_cast<unsigned char>(p >> 16));
        bytes.push_back(static_cast<unsigned char>(p >> 8));
        bytes.push_back(static_cast<unsigned char>(p));
        bytes.push_back(static_cast<unsigned char>(p >> 24));
    }
    return bytes;
}
