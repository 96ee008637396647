#include "platform/share/DesktopShareSheet.h"

#include <SDL.h>

#include <utility>

#include "platform/share/DesktopShare.h"

DesktopShareSheet::DesktopShareSheet(std::filesystem::path folder) : picturesFolder(std::move(folder)) {}

bool DesktopShareSheet::CopyText(const std::string& text) {
    // Asking back whether the clipboard holds a text is a round trip to the display server: the
    // claim of the clipboard has reached it when this returns, so a paste right after the
    // notice finds the text.
    return SDL_SetClipboardText(text.c_str()) == 0 && SDL_HasClipboardText() == SDL_TRUE;
}

bool DesktopShareSheet::Share(const ShareRequest& request, std::string* error) {
    std::string clipboardError;
    const auto toClipboard = [&](const std::string& text) {
        if (CopyText(text)) return true;
        clipboardError = SDL_GetError();
        return false;
    };
    const bool ok = DesktopShare::HandOver(request, picturesFolder, toClipboard, nullptr, error);
    if (!ok && error != nullptr && !clipboardError.empty()) *error += " (" + clipboardError + ")";
    return ok;
}
