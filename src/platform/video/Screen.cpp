/*
 * Reports the picture size of the current engine's video, or the fallback size when there is no
 * engine or no video system.
 */
#include "platform/video/Screen.h"

#include "platform/Engine.h"
#include "platform/video/Video.h"

namespace {
const VideoSystem* Current() {
    return Engine::HasCurrent() ? Engine::Current().FindSystem<VideoSystem>() : nullptr;
}
}  // namespace

int Screen::width() {
    const VideoSystem* v = Current();
    return v ? v->Width() : kFallbackWidth;
}

int Screen::height() {
    const VideoSystem* v = Current();
    return v ? v->Height() : kFallbackHeight;
}
