#pragma once

#include "platform/Math.h"

/// How the main camera maps world units to picture pixels (origin top left, y down).
struct WorldView {
    Vec2 camera;  ///< world point at the picture's centre
    float pixelsPerUnit = 96.0f;
    float pictureWidth = 540.0f;
    float pictureHeight = 960.0f;

    Vec2 ToScreen(Vec3 world) const {
        return {pictureWidth * 0.5f + (world.x - camera.x) * pixelsPerUnit,
                pictureHeight * 0.5f - (world.y - camera.y) * pixelsPerUnit};
    }
};
