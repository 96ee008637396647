/*
 * Chooses where the window opens, corrects that once its frame is known, and keeps the result in a
 * small text file for the next run. The constructor reads the file, Opening picks a rectangle
 * using a guessed frame, Opened restores full screen, Follow runs after each shown frame, and Save
 * writes the state while the window still exists. They share two members: now, the last area known
 * for the window outside full screen, and settled, which turns true once Follow has stopped
 * waiting for the frame and without which Save writes nothing. The WindowFit functions do the
 * arithmetic and the text without calling SDL.
 */
#include "platform/video/WindowPlacement.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <sstream>

#include "platform/SafeFile.h"

namespace {
/// A frame as window managers commonly draw one, taken until the real one is known.
constexpr FrameBorders kGuessedFrame{32, 2, 2, 2};
/// Frames shown before a frame the window manager never reported is taken as none.
constexpr int kFramesToLearnTheFrame = 30;
// Far more than Format writes, which stays under a hundred bytes.
constexpr std::uintmax_t kMaxFileBytes = 4096;

// Grows the window's own area outwards to its frame: 540x960 at 100,100 with the guessed frame
// becomes 544x994 at 98,68.
DesktopRect WithFrame(const DesktopRect& area, const FrameBorders& b) {
    return {area.x - b.left, area.y - b.top, area.w + b.left + b.right, area.h + b.top + b.bottom};
}

// Touching edges count as inside, so a frame may fill an area exactly.
bool Inside(const DesktopRect& inner, const DesktopRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Keeps SDL's display order, so the first entry is the lowest-numbered display with a usable area.
// If SDL reports an error or no display the list is empty, and callers put a picture-sized
// rectangle at 0,0 in its place.
std::vector<DesktopRect> UsableAreas() {
    std::vector<DesktopRect> areas;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

DesktopRect CurrentArea(SDL_Window* window) {
    DesktopRect r;
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.w, &r.h);
    return r;
}
}  // namespace

namespace WindowFit {
// Tries the height first, then the width. For a 540x960 picture on a usable 1366x728 at 0,0 with
// the guessed frame, 1362x694 is left for the window; the height becomes 694, the width 694 * 540
// / 960 = 390, and the centred result is 390x694 at 488,32.
DesktopRect Largest(const DesktopRect& usable, const FrameBorders& b, int pictureW, int pictureH) {
    pictureW = std::max(pictureW, 1);
    pictureH = std::max(pictureH, 1);
    const int availW = std::max(usable.w - b.left - b.right, 1);
    const int availH = std::max(usable.h - b.top - b.bottom, 1);
    int h = std::min(pictureH, availH);
    int w = static_cast<int>(static_cast<long long>(h) * pictureW / pictureH);
    // Too wide at that height: the width now rules, and the height can only shrink, so it still
    // fits.
    if (w > availW) {
        w = availW;
        h = static_cast<int>(static_cast<long long>(w) * pictureH / pictureW);
    }
    // The divisions round down and can reach 0 for a very narrow or flat picture.
    w = std::max(w, 1);
    h = std::max(h, 1);
    return {usable.x + b.left + (availW - w) / 2, usable.y + b.top + (availH - h) / 2, w, h};
}

// The whole frame has to lie in a single area, so a window straddling two displays does not fit.
// With no areas nothing fits.
bool Fits(const DesktopRect& area, const FrameBorders& borders, const std::vector<DesktopRect>& usable) {
    if (area.w <= 0 || area.h <= 0) return false;
    const DesktopRect frame = WithFrame(area, borders);
    return std::any_of(usable.begin(), usable.end(), [&](const DesktopRect& u) { return Inside(frame, u); });
}

std::string Format(const WindowState& state) {
    std::ostringstream out;
    out << "x " << state.area.x << "\ny " << state.area.y << "\nwidth " << state.area.w << "\nheight "
        << state.area.h << "\nfullscreen " << (state.fullscreen ? 1 : 0) << "\nend\n";
    return out.str();
}

// Strict on purpose of the format: each line before the end line must be a known key and one whole
// number, in any order, and a blank line refuses the text. What follows the end line is not read.
std::optional<WindowState> Parse(std::string_view text) {
    WindowState state;
    int seen = 0;
    bool ended = false;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key, value, more;
        words >> key >> value >> more;
        if (key == "end" && value.empty()) {
            ended = true;
            break;
        }
        if (key.empty() || value.empty() || !more.empty()) return std::nullopt;
        int number = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        // Refuses numbers too large for an int, and values with something left over, such as 12px.
        if (ec != std::errc() || ptr != value.data() + value.size()) return std::nullopt;
        if (key == "x") {
            state.area.x = number;
        } else if (key == "y") {
            state.area.y = number;
        } else if (key == "width") {
            state.area.w = number;
        } else if (key == "height") {
            state.area.h = number;
        } else if (key == "fullscreen") {
            state.fullscreen = number != 0;
        } else {
            return std::nullopt;
        }
        ++seen;
    }
    // A text cut off part way lacks its end line and is refused here.
    if (!ended || seen != 5 || state.area.w <= 0 || state.area.h <= 0) return std::nullopt;
    return state;
}
}  // namespace WindowFit

WindowPlacement::WindowPlacement(std::filesystem::path stateFile, bool mayWrite, int width, int height,
                                 bool sizeAskedFor)
    : file(std::move(stateFile)), save(mayWrite), pictureW(width), pictureH(height), fixedSize(sizeAskedFor) {
    // With a size asked for, nothing is remembered, so neither the old place nor full screen comes
    // back.
    if (file.empty() || fixedSize) return;
    if (const std::optional<std::string> text = SafeFile::ReadAll(file, kMaxFileBytes))
        remembered = WindowFit::Parse(*text);
}

// Called with the guessed frame by Opening and with the reported one by Follow. The answers can
// differ: a remembered area that fits with the guess may not fit inside a thicker real frame.
DesktopRect WindowPlacement::Wanted(const FrameBorders& borders,
                                    const std::vector<DesktopRect>& usable) const {
    if (remembered && WindowFit::Fits(remembered->area, borders, usable)) return remembered->area;
    const DesktopRect display = usable.empty() ? DesktopRect{0, 0, pictureW, pictureH} : usable.front();
    return WindowFit::Largest(display, borders, pictureW, pictureH);
}

DesktopRect WindowPlacement::Opening() {
    const std::vector<DesktopRect> usable = UsableAreas();
    // The asked size is kept even when it exceeds the display; the offset then turns negative, as
    // with 1200 rows on 1080, which start at -60.
    if (fixedSize) {
        const DesktopRect display = usable.empty() ? DesktopRect{0, 0, pictureW, pictureH} : usable.front();
        now.area = {display.x + (display.w - pictureW) / 2, display.y + (display.h - pictureH) / 2, pictureW,
                    pictureH};
    } else {
        now.area = Wanted(kGuessedFrame, usable);
    }
    return now.area;
}

void WindowPlacement::Opened(SDL_Window* window) {
    if (remembered && remembered->fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowPlacement::Follow(SDL_Window* window) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    // Only a plain window has a place worth keeping. In the other states now.area is left alone,
    // so Save still has the last windowed area.
    const bool windowed =
        (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_HIDDEN)) ==
        0;
    if (!settled) {
        ++framesShown;
        FrameBorders b;
        // An answer of all zeros counts as not known yet, since the window manager may not have
        // framed the window.
        const bool known = SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) == 0 &&
                           (b.top | b.left | b.bottom | b.right) != 0;
        // Calls 1 to 29 return here while the frame is unknown; the 30th goes on with borders of
        // zero.
        if (!known && framesShown < kFramesToLearnTheFrame) return;
        // Set before the returns below, so the correction gets one chance: a window that is full
        // screen at this moment, or whose size was asked for, is not moved later either.
        settled = true;
        if (!windowed || fixedSize) return;
        const std::vector<DesktopRect> usable = UsableAreas();
        const DesktopRect current = CurrentArea(window);
        // A frame never reported (no window manager, or one that draws none): the window is
        // moved only when it does not fit as it is.
        if (!known && WindowFit::Fits(current, b, usable)) return;
        const DesktopRect wanted = Wanted(b, usable);
        if (current == wanted) return;
        SDL_SetWindowSize(window, wanted.w, wanted.h);
        SDL_SetWindowPosition(window, wanted.x, wanted.y);
        // Taken from the request and not read back, as the window manager may carry the move out
        // later. From the next call on, the real area is followed.
        now.area = wanted;
        return;
    }
    if (windowed) now.area = CurrentArea(window);
}

void WindowPlacement::Save(SDL_Window* window) {
    // A window closed before it was put right has nothing of the player's to keep.
    if (file.empty() || !save || !settled) return;
    WindowState state = now;
    // SDL's desktop full screen flag includes this bit, so both kinds of full screen are caught.
    // The flags come from the live window, which is why Save has to run before it is destroyed.
    state.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    std::string why;
    if (!SafeFile::WriteAtomically(file, WindowFit::Format(state), &why)) {
        std::cerr << "corvella: cannot keep the window's place in " << file.string() << " (" << why
                  << "); the next start opens it as at the first\n";
    }
}
