#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Routine.h"

/// One short line at the bottom of the screen, over every screen, that says a share did not
/// work; it goes away by itself a few seconds later and lets every press through.
class ShareNotice final : public Component {
public:
    static constexpr const char* kObjectName = "ShareNotice";
    static constexpr const char* kHideLater = "HideLater";
    /// Real seconds the line stays, whatever the game time scale.
    static constexpr float kShowSeconds = 3.0f;
    /// Above the game's canvases, below the games service's own screen.
    static constexpr int kSortingOrder = 9000;

    /// Shows `line` in the current scene, in place of a line still shown.
    static void Show(std::string line);

    const std::string& Line() const { return line; }

private:
    /// Waits kShowSeconds of real time, then hides the line.
    Routine HideLater();

    std::string line;
};
