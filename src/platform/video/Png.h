#pragma once

#include <string>

/// PNG encoding of pictures.
namespace Png {
/// Encodes `w` × `h` pixels of RGB bytes (rows from the top) as a PNG file's bytes.
bool EncodeRgb(const unsigned char* rgb, int w, int h, std::string& out);
/// The same for RGBA bytes (straight alpha).
bool EncodeRgba(const unsigned char* rgba, int w, int h, std::string& out);
}  // namespace Png
