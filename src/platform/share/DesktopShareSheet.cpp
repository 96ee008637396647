#include "platform/share/DesktopShareSheet.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

#include "platform/share/ScreenshotFile.h"
#include "platform/share/ShareRequest.h"

bool DesktopShareSheet::Share(const ShareRequest& request, std::string* error) {
    std::string problems;
    if (!request.Text().empty() && SDL_SetClipboardText(request.Text().c_str()) != 0) {
        problems += std::string("the text could not be put on the clipboard (") + SDL_GetError() + ")";
    }
    if (!request.Files().empty()) {
        std::error_code ec;
        const std::filesystem::path newest = std::filesystem::absolute(request.Files().back(), ec);
        const std::string url = ScreenshotFile::FileUrl(ec ? request.Files().back() : newest.string());
        if (SDL_OpenURL(url.c_str()) != 0) {
            if (!problems.empty()) problems += "; ";
            problems += "the picture " + request.Files().back() + " could not be opened (" + SDL_GetError() +
                        "); open it from the data folder";
        }
    }
    if (problems.empty()) return true;
    if (error) *error = problems;
    return false;
}
