#include "platform/share/HeadlessShareSheet.h"

#include <memory>

#include "platform/Engine.h"

bool HeadlessShareSheet::Share(const ShareRequest& request, std::string* /*error*/) {
    shared.push_back(request);
    return true;
}

ShareFacility& ShareFacility::Of(Engine& engine) {
    if (auto* facility = engine.FindSystem<ShareFacility>()) return *facility;
    return engine.AddSystem(std::make_unique<HeadlessShareSheet>());
}
