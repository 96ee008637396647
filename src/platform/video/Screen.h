#pragma once

/// The size in pixels of the picture the game draws: the window's picture (letterboxed inside
/// the window when its shape changed) or the headless surface. Without any video it is
/// kFallbackWidth × kFallbackHeight, the headless default, so tests without video see the
/// same screen a headless run does.
struct Screen {
    static constexpr int kFallbackWidth = 540;
    static constexpr int kFallbackHeight = 960;

    static int width();
    static int height();
};
