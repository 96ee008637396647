#pragma once

/// Where the picture sits in the renderer's output: output pixel = picture pixel × scale +
/// offset. A window scales the picture uniformly and centres it (letterboxing); a headless
/// surface is the picture.
struct OutputTransform {
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int outputWidth = 0;
    int outputHeight = 0;

    /// The largest uniform scale that fits the picture into the output, centred.
    static OutputTransform Letterbox(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight);
    /// An output pixel position back in picture pixels.
    float PictureX(float outputX) const { return (outputX - offsetX) / scale; }
    float PictureY(float outputY) const { return (outputY - offsetY) / scale; }
};
