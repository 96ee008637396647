/*
 * Encodes raw pixel bytes as PNG in memory: stb_image_write passes its output to Append, which
 * gathers it in the caller's string.
 */
#include "platform/video/Png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

bool Encode(const unsigned char* bytes, int channels, int w, int h, std::string& out) {
    out.clear();
    // The string is already cleared here, so refused input leaves it empty rather than holding an
    // earlier picture.
    if (bytes == nullptr || w <= 0 || h <= 0) return false;
    // The row stride is w * channels, so rows must be packed without padding.
    return stbi_write_png_to_func(Append, &out, w, h, channels, bytes, w * channels) != 0 && !out.empty();
}
}  // namespace

bool Png::EncodeRgb(const unsigned char* rgb, int w, int h, std::string& out) {
    return Encode(rgb, 3, w, h, out);
}

bool Png::EncodeRgba(const unsigned char* rgba, int w, int h, std::string& out) {
    return Encode(rgba, 4, w, h, out);
}
