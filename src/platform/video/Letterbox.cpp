/*
 * Fits a picture into an output with one scale and splits the space left over evenly: 540x960 in
 * 1080x1080 gives scale 1.125 and offsetX 236.25.
 */
#include "platform/video/Letterbox.h"

#include <algorithm>

OutputTransform OutputTransform::Letterbox(int outputWidth, int outputHeight, int pictureWidth,
                                           int pictureHeight) {
    OutputTransform t;
    t.outputWidth = outputWidth;
    t.outputHeight = outputHeight;
    const float sx = static_cast<float>(outputWidth) / static_cast<float>(std::max(pictureWidth, 1));
    const float sy = static_cast<float>(outputHeight) / static_cast<float>(std::max(pictureHeight, 1));
    // The floor keeps PictureX and PictureY from dividing by zero when an output side is 0.
    t.scale = std::max(std::min(sx, sy), 1e-3f);
    t.offsetX =
        std::max(0.0f, (static_cast<float>(outputWidth) - static_cast<float>(pictureWidth) * t.scale) * 0.5f);
    t.offsetY = std::max(
        0.0f, (static_cast<float>(outputHeight) - static_cast<float>(pictureHeight) * t.scale) * 0.5f);
    return t;
}
