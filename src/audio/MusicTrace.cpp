/*
 * Turns starts and stops of a music source into one trace event that carries the player, the
 * action and the clip name.
 */
#include "audio/MusicTrace.h"

#include <string>

#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace {
void Write(const char* sourceName, const char* action, const AudioSource& source) {
    Trace::Write(TraceEvents::kMusic, [&](TraceEvent& e) {
        e.Field("source", sourceName).Field("action", action);
        // A source without a clip gives an empty name instead of reading through null.
        e.Field("clip",
                source.Clip() != nullptr ? std::string_view(source.Clip()->name) : std::string_view());
    });
}
}  // namespace

namespace MusicTrace {
void Started(const char* sourceName, const AudioSource& source) {
    // An unknown track name leaves the source without a clip.
    Write(sourceName, source.Clip() != nullptr ? "play" : "stop", source);
}

void Stopped(const char* sourceName, const AudioSource& source) {
    Write(sourceName, "stop", source);
}
}  // namespace MusicTrace
