#pragma once

#include "platform/Component.h"

/// The pause screen. While it is active the game clock stands still and the music is off;
/// when it goes, the clock runs again and the in-game track starts from its beginning.
class PauseScreen final : public Component {
public:
    void OnResume();
    /// The close button: the same as resume.
    void OnClose();
    /// Ends the game and goes back to the menu.
    void OnExit();
    /// Starts a new game; the screen manager's restart handler plays the click.
    void Restart();

    void OnEnable() override;
    void OnDisable() override;
};
