#pragma once

#include <vector>

#include "platform/EngineSystem.h"
#include "platform/share/ShareFacility.h"
#include "platform/share/ShareRequest.h"

/// The share facility of a headless run and of tests: nobody is there to pick an app, so it
/// keeps a copy of every request handed to it.
class HeadlessShareSheet final : public EngineSystem, public ShareFacility {
public:
    bool Share(const ShareRequest& request, std::string* error) override;

    /// Every request shared so far, oldest first.
    const std::vector<ShareRequest>& Shared() const { return shared; }

private:
    std::vector<ShareRequest> shared;
};
