/*
 * Drains SDL's event queue into a fresh set of counts, so presses made between two calls add up:
 * Right pressed twice gives `faster` 2.
 */
#include "platform/replay/ReplayViewer.h"

#include <SDL.h>

namespace ReplayViewer {
ReplayViewerKeys Poll() {
    ReplayViewerKeys keys;
    SDL_Event ev;
    while (SDL_PollEvent(&ev) != 0) {
        if (ev.type == SDL_QUIT) keys.leave = true;
        // Repeats sent while a key is held are skipped, so holding Space toggles the pause once.
        if (ev.type != SDL_KEYDOWN || ev.key.repeat != 0) continue;
        switch (ev.key.keysym.sym) {
            case SDLK_SPACE:
                ++keys.pauseToggles;
                break;
            case SDLK_RIGHT:
                ++keys.faster;
                break;
            case SDLK_LEFT:
                ++keys.slower;
                break;
            case SDLK_ESCAPE:
            case SDLK_AC_BACK:
                keys.leave = true;
                break;
            default:
                break;
        }
    }
    return keys;
}
}  // namespace ReplayViewer
