#pragma once

#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Routine.h"

class Scene;

/// A short notice (a toast) near the top of the screen, over every screen of the game: one
/// or two lines that say what just happened (a picture saved, an achievement unlocked, a link
/// that could not be opened). It goes away by itself a few seconds later, on real time, and
/// lets every press through. A newer notice takes the place of one still shown. Each notice
/// is traced as `notice`.
class Notice final : public Component {
public:
    static constexpr const char* kObjectName = "Notice";
    static constexpr const char* kHideLater = "HideLater";
    /// Real seconds a notice stays, whatever the game time scale.
    static constexpr float kShowSeconds = 4.0f;
    /// Above the game's canvases, below the games service's own screen.
    static constexpr int kSortingOrder = 9000;
    /// The name of a screen's title: a notice never covers one (nor a button), and it covers
    /// no other text either where it can stand elsewhere.
    static constexpr const char* kTitleName = "Title";

    /// Shows `text` (lines split by '\n') in the current scene.
    static void Show(std::string_view text);
    /// Builds the scene's notice ahead, hidden, with room for texts of `capacity` characters,
    /// so that showing one later makes nothing new.
    static void Prepare(Scene& scene, std::size_t capacity);
    /// The notice shown in the current scene now, or null.
    static const Notice* Current();

    const std::string& Text() const { return text; }

private:
    /// Waits kShowSeconds of real time, then hides the notice.
    Routine HideLater();

    std::string text;
};
