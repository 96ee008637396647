#pragma once

#include <string>

class Engine;
class ShareRequest;

/// The device's share sheet: hands a title, a text and files to whatever app the player picks.
class ShareFacility {
public:
    ShareFacility() = default;
    ShareFacility(const ShareFacility&) = delete;
    ShareFacility& operator=(const ShareFacility&) = delete;
    virtual ~ShareFacility() = default;

    /// The engine's share facility; a headless one is added when the engine has none.
    static ShareFacility& Of(Engine& engine);

    /// Hands everything the request holds over; returns at once. False with `error` set when
    /// it could not be handed over.
    virtual bool Share(const ShareRequest& request, std::string* error) = 0;
};
