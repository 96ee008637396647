/*
 * Collects a title, a text and file paths through chainable setters, then passes itself to the
 * current engine's share facility. A failure is written to stderr here, so callers get only a
 * bool.
 */
#include "platform/share/ShareRequest.h"

#include <iostream>
#include <utility>

#include "platform/Engine.h"
#include "platform/share/ShareFacility.h"

ShareRequest& ShareRequest::SetTitle(std::string newTitle) {
    title = std::move(newTitle);
    return *this;
}

ShareRequest& ShareRequest::SetText(std::string newText) {
    text = std::move(newText);
    return *this;
}

ShareRequest& ShareRequest::AddFile(std::string path) {
    files.push_back(std::move(path));
    return *this;
}

bool ShareRequest::Share() const {
    std::string error;
    if (ShareFacility::Of(Engine::Current()).Share(*this, &error)) return true;
    std::cerr << "corvella: could not share: " << error << "\n";
    return false;
}
