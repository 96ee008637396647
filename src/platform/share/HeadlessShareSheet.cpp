#include "platform/share/HeadlessShareSheet.h"

#include <memory>

#include "platform/Engine.h"
#include "platform/share/DesktopShareSheet.h"
#include "platform/video/Video.h"

bool HeadlessShareSheet::Share(const ShareRequest& request, std::string* /*error*/) {
    shared.push_back(request);
    return true;
}

ShareFacility& ShareFacility::Of(Engine& engine) {
    if (auto* facility = engine.FindSystem<ShareFacility>()) return *facility;
    // A run with a window shares as a desktop does; every other run only keeps the requests.
    const VideoSystem* video = engine.FindSystem<VideoSystem>();
    if (video != nullptr && !video->Headless())
        return engine.AddSystem(std::make_unique<DesktopShareSheet>());
    return engine.AddSystem(std::make_unique<HeadlessShareSheet>());
}
