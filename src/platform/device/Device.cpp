#include "platform/device/Device.h"

#include <SDL.h>

#include <iostream>
#include <string>

#include "platform/Engine.h"
#include "platform/Trace.h"

namespace {
bool systemOpener = false;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix;
}
}  // namespace

namespace Device {
bool IsOpenableUrl(std::string_view url) {
    if (!StartsWith(url, "https://") && !StartsWith(url, "http://") && !StartsWith(url, "market://")) return false;
    for (char c : url) {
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
        opened = SDL_OpenURL(link.c_str()) == 0;
        if (!opened) std::cerr << "corvella: the system could not open " << link << ": " << SDL_GetError() << "\n";
    }
    Trace::Write("openurl", [&](TraceEvent& e) {
        e.Field("url", url);
        e.Field("opened", opened);
    });
    if (openedBySystem != nullptr) *openedBySystem = opened;
    return openable;
}

void Quit() {
    Trace::Write("quit");
    if (Engine::HasCurrent()) Engine::Current().Quit();
}

void UseSystemUrlOpener(bool on) { systemOpener = on; }
}  // namespace Device
