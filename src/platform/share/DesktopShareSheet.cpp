/*
 * Shares through `DesktopShare::HandOver`, supplying SDL's clipboard as the callback. The callback
 * can only answer yes or no, so SDL's reason is kept aside and appended once `HandOver` has
 * written its own message to `error`.
 */
#include "platform/share/DesktopShareSheet.h"

#include <SDL.h>

#include <utility>

#include "platform/share/DesktopShare.h"

DesktopShareSheet::DesktopShareSheet(std::filesystem::path folder) : picturesFolder(std::move(folder)) {}

bool DesktopShareSheet::Share(const ShareRequest& request, std::string* error) {
    std::string clipboardError;
    const auto toClipboard = [&](const std::string& text) {
        if (SDL_SetClipboardText(text.c_str()) == 0) return true;
        clipboardError = SDL_GetError();
        return false;
    };
    const bool ok = DesktopShare::HandOver(request, picturesFolder, toClipboard, nullptr, error);
    if (!ok && error != nullptr && !clipboardError.empty()) *error += " (" + clipboardError + ")";
    return ok;
}
