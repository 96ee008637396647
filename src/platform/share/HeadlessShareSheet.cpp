#include "platform/share/HeadlessShareSheet.h"

#include <memory>

#include "platform/Engine.h"
#include "platform/share/DesktopShare.h"
#include "platform/share/DesktopShareSheet.h"
#include "platform/share/PicturesFolder.h"
#include "platform/video/Video.h"

bool HeadlessShareSheet::Share(const ShareRequest& request, std::string* error) {
    shared.push_back(request);
    const auto toClipboard = [this](const std::string& text) { return CopyText(text); };
    return DesktopShare::HandOver(request, {}, toClipboard, nullptr, error);
}

bool HeadlessShareSheet::CopyText(const std::string& text) {
    clipboard = text;
    return true;
}

ShareFacility& ShareFacility::Of(Engine& engine) {
    if (auto* facility = engine.FindSystem<ShareFacility>()) return *facility;
    // A run with a window shares as a desktop does; every other run keeps its pictures in the
    // data folder and its clipboard to itself.
    const VideoSystem* video = engine.FindSystem<VideoSystem>();
    if (video != nullptr && !video->Headless())
        return engine.AddSystem(std::make_unique<DesktopShareSheet>(PicturesFolder::User()));
    return engine.AddSystem(std::make_unique<HeadlessShareSheet>());
}
