#include "platform/video/Png.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {
void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}
}  // namespace

bool Png::EncodeRgb(const unsigned char* rgb, int w, int h, std::string& out) {
    out.clear();
    if (rgb == nullptr || w <= 0 || h <= 0) return false;
    return stbi_write_png_to_func(Append, &out, w, h, 3, rgb, w * 3) != 0 && !out.empty();
}
