/*
 * Vets links and hands them to the desktop's opener, and passes clipboard and quit requests to the
 * running engine. A link passes the scheme and character check, the opener switch and the handler
 * lookup before SDL gets it; wherever it stops, one event records the outcome. The switch is
 * process-wide and starts off, so it must be turned on before a link can leave the program.
 */
#include "platform/device/Device.h"

#include <SDL.h>
#ifdef __linux__
#include <unistd.h>
#endif

#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/Engine.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/share/ShareFacility.h"

namespace {
bool systemOpener = false;

#ifdef __linux__
/// Whether the desktop's link handler is there. SDL hands links to xdg-open from a process of
/// its own and cannot tell when it is missing, so a link would seem opened when nothing opens.
bool HasLinkHandler() {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty() && ::access((std::string(dir) + "/xdg-open").c_str(), X_OK) == 0) return true;
        // The last entry has no colon, and npos + 1 wraps to 0, so without this break the same
        // entry would be checked forever.
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return false;
}
#else
bool HasLinkHandler() {
    return true;
}
#endif

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix;
}
}  // namespace

namespace Device {
bool IsOpenableUrl(std::string_view url) {
    if (!StartsWith(url, "https://") && !StartsWith(url, "http://") && !StartsWith(url, "market://"))
        return false;
    for (char c : url) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fail the test
        // below; as unsigned it passes.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

bool OpenUrl(std::string_view url, bool* openedBySystem) {
    const bool openable = IsOpenableUrl(url);
    if (!openable) {
        std::cerr << "corvella: refused to open the link '" << url
                  << "'; links must start with https://, http:// or market:// and hold no spaces\n";
    }
    bool opened = false;
    if (openable && systemOpener) {
        const std::string link(url);
        if (!HasLinkHandler()) {
            std::cerr << "corvella: no link handler (xdg-open) to open " << link << "\n";
        } else {
            opened = SDL_OpenURL(link.c_str()) == 0;
            if (!opened)
                std::cerr << "corvella: the system could not open " << link << ": " << SDL_GetError() << "\n";
        }
    }
    Trace::Write(TraceEvents::kOpenUrl, [&](TraceEvent& e) {
        e.Field("url", url);
        e.Field("opened", opened);
    });
    if (openedBySystem != nullptr) *openedBySystem = opened;
    // Tells whether the link was acceptable, not whether it opened: with the opener off, a valid
    // link returns true while openedBySystem receives false.
    return openable;
}

bool CopyText(const std::string& text) {
    // The engine check comes first so that Current() is not called when no engine runs.
    return Engine::HasCurrent() && ShareFacility::Of(Engine::Current()).CopyText(text);
}

void Quit() {
    Trace::Write(TraceEvents::kQuit);
    if (Engine::HasCurrent()) Engine::Current().Quit();
}

void UseSystemUrlOpener(bool on) {
    systemOpener = on;
}
}  // namespace Device
