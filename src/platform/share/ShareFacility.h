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

    /// The engine's share facility. When it has none, one is added: the desktop's when the
    /// engine shows a window, else the headless one.
    static ShareFacility& Of(Engine& engine);

    /// Hands everything the request holds over; returns at once. False with `error` set when
    /// it could not be handed over.
    virtual bool Share(const ShareRequest& request, std::string* error) = 0;
    /// Puts `text` on the clipboard the player pastes from; false when it could not.
    virtual bool CopyText(const std::string& text) = 0;
};
