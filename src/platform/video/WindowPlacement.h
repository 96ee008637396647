#pragma once

#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A rectangle of the desktop in screen pixels.
struct DesktopRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const DesktopRect&) const = default;
};

/// The window manager's frame around a window's own area (title bar, borders), in pixels.
struct FrameBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

/// What is kept of a window between runs: its own area (the frame not counted) as it was
/// last in a window, and whether it was left full screen.
struct WindowState {
    DesktopRect area;
    bool fullscreen = false;
};

/// The arithmetic of placing a window and the file that remembers it.
namespace WindowFit {
/// The largest window of the picture's shape (`pictureW` : `pictureH`) no larger than the
/// picture whose frame fits into `usable`, centred in it; its own area.
DesktopRect Largest(const DesktopRect& usable, const FrameBorders& borders, int pictureW, int pictureH);
/// Whether the window's own `area`, with its frame, lies inside one of the `usable` areas.
bool Fits(const DesktopRect& area, const FrameBorders& borders, const std::vector<DesktopRect>& usable);
/// The file's text: `x N`, `y N`, `width N`, `height N`, `fullscreen 0|1`, `end`, a line each.
std::string Format(const WindowState& state);
/// The state a file's text holds; nullopt for a text that is not one (whatever the cause, the
/// window then opens as at the first start).
std::optional<WindowState> Parse(std::string_view text);
}  // namespace WindowFit

/// Engine-internal: where a desktop window opens and what is kept of it for the next run.
/// At the first start the window is the largest of the picture's shape, up to the picture's
/// size, whose frame fits the display's usable area (the desktop less its panels), centred;
/// later starts put back the size, the place and full screen as the player left them, where
/// that still fits one of the displays present. The frame is known only once the window
/// manager has framed the window, so the window is placed by a guess and put right in the
/// first frames.
class WindowPlacement {
public:
    /// `file`: where the state is kept (empty: nothing is read or kept); `save`: whether this
    /// run may write it. `fixedSize`: the size was asked for (`--window`); it is kept, centred.
    WindowPlacement(std::filesystem::path file, bool save, int pictureW, int pictureH, bool fixedSize);

    /// Where to create the window (its own area); needs SDL's video started.
    DesktopRect Opening();
    /// The window exists: full screen again when it was left so.
    void Opened(SDL_Window* window);
    /// After each shown frame: puts the window right once its frame is known, then follows
    /// where the player moves and sizes it.
    void Follow(SDL_Window* window);
    /// Writes what is kept (the window is about to close); says on stderr when it cannot.
    void Save(SDL_Window* window);

private:
    DesktopRect Wanted(const FrameBorders& borders, const std::vector<DesktopRect>& usable) const;

    std::filesystem::path file;
    bool save;
    int pictureW;
    int pictureH;
    bool fixedSize;
    std::optional<WindowState> remembered;
    WindowState now;
    bool settled = false;
    int framesShown = 0;
};
