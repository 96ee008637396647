#include "PointerFlood.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "../app/ChildProcess.h"

namespace pointerflood {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 600;
constexpr int kScreenHeight = 1000;
constexpr int kWindowWidth = 540;
constexpr int kBottomEdge = 950;  // window pixels; the menu has no button this low
/// Requests sent between two flushes: Xlib's buffer goes out in large writes, and the socket
/// holds the client back whenever the server is behind.
constexpr int kFlushEvery = 64;
/// How long after the flood's end a game that has not ended is given before it is killed.
constexpr int kGraceSeconds = 20;

/// What the clients share: a stop flag and the motions sent, which the runner waits on.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    long sent = 0;

    bool Stopped() {
        std::lock_guard<std::mutex> hold(mutex);
        return stop;
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> hold(mutex);
            stop = true;
        }
        changed.notify_all();
    }
    void Count(long n) {
        {
            std::lock_guard<std::mutex> hold(mutex);
            sent += n;
        }
        changed.notify_all();
    }
    long Sent() {
        std::lock_guard<std::mutex> hold(mutex);
        return sent;
    }
    /// Waits until `motions` have been sent or the flood stopped.
    void AwaitSent(long motions) {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait(hold, [&] { return stop || sent >= motions; });
    }
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double NumberAfter(const std::string& text, const std::string& key) {
    const std::size_t at = text.find("\"" + key + "\":");
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + key.size() + 3));
}

/// One flood client: its own connection, motions as fast as the server takes them until
/// `stop`. The first drags with the left button along the window's bottom edge; the others
/// sweep the screen.
void FloodClient(const std::string& display, int client, Shared& shared) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return;
    const bool drag = client == 0;
    if (drag) {
        XTestFakeMotionEvent(d, -1, 20, kBottomEdge, CurrentTime);
        XTestFakeButtonEvent(d, 1, True, CurrentTime);
    }
    long n = 0;
    while (!shared.Stopped()) {
        for (int i = 0; i < kFlushEvery; ++i, ++n) {
            const int x = drag ? 10 + static_cast<int>((n * 7) % (kWindowWidth - 20))
                               : static_cast<int>((n * 13 + client * 151) % kScreenWidth);
            const int y = drag ? kBottomEdge + static_cast<int>(n % 10)
                               : static_cast<int>((n * 29 + client * 97) % kScreenHeight);
            XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        }
        XFlush(d);
        shared.Count(kFlushEvery);
    }
    if (drag) XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

/// The game's window: with no window manager on the server, a mapped child of the root whose
/// name starts with "Corvella". None when there is none.
Window GameWindow(Display* d) {
    Window root = DefaultRootWindow(d);
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (XQueryTree(d, root, &root, &parent, &children, &count) == 0) return None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(d, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) != 0 && name != nullptr) {
            if (std::string_view(name).starts_with("Corvella")) found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

/// The connection the back key goes in by, opened before the flood: a connection made during
/// it waits behind the flood's requests, which is the server's time, not the game's. It gives
/// the game's window the keyboard focus first; without it, keys go to whatever window the
/// flood has just moved the pointer over.
class Keyboard {
public:
    explicit Keyboard(const std::string& display) : d(XOpenDisplay(display.c_str())) {
        if (d == nullptr) return;
        window = GameWindow(d);
        if (window == None) return;
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
        escape = XKeysymToKeycode(d, XK_Escape);
        XSync(d, False);
    }
    ~Keyboard() {
        if (d != nullptr) XCloseDisplay(d);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool Ready() const { return d != nullptr && window != None; }
    /// Presses and releases Escape and returns once the server has made the key's events
    /// (it has answered a request sent after them).
    void PressBack() {
        XTestFakeKeyEvent(d, escape, True, CurrentTime);
        XTestFakeKeyEvent(d, escape, False, CurrentTime);
        XSync(d, False);
    }

private:
    Display* d;
    Window window = None;
    KeyCode escape = 0;
};
}  // namespace

Result Run(const std::string& game, const fs::path& scratch, const Flood& flood) {
    Result r;
    XInitThreads();
    // -displayfd: the server picks a free display and says which on the given descriptor.
    ChildProcess server(
        "Xvfb",
        {"-displayfd", "1", "-screen", "0",
         std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", "-nolisten", "tcp"},
        {});
    if (!server.ReadUntil("")) {
        r.skipped = "Xvfb did not start (scripts/install-deps --test installs it): " + server.Errors();
        return r;
    }
    const std::string display = ":" + server.Output().substr(0, server.Output().find('\n'));
    {
        Display* d = XOpenDisplay(display.c_str());
        int event = 0, error = 0, major = 0, minor = 0;
        const bool xtest = d != nullptr && XTestQueryExtension(d, &event, &error, &major, &minor);
        if (d != nullptr) XCloseDisplay(d);
        if (!xtest) r.skipped = "the X server at " + display + " has no XTest";
    }
    if (!r.skipped.empty()) {
        server.Signal(SIGTERM);
        server.Wait();
        return r;
    }
    const ChildProcess::Options env{.env = {{"DISPLAY", display}, {"SDL_AUDIODRIVER", std::string("dummy")}}};
    ChildProcess play(game, {"--seed", "1", "--trace", "-", "--data-dir", (scratch / "data").string()}, env);
    bool backSent = false;
    if (play.ReadUntil("\"ev\":\"screen\",\"name\":\"MenuScreen\"")) {
        Keyboard keyboard(display);
        Shared shared;
        std::vector<std::thread> clients;
        const Clock::time_point start = Clock::now();
        for (int c = 0; c < flood.clients; ++c)
            clients.emplace_back(FloodClient, display, c, std::ref(shared));
        // A flood of a fixed time runs out on a thread of its own while the game is read.
        std::thread timer;
        if (flood.seconds > 0.0) {
            timer = std::thread([&] {
                {
                    std::unique_lock<std::mutex> hold(shared.mutex);
                    shared.changed.wait_until(hold,
                                              start + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(flood.seconds)),
                                              [&] { return shared.stop; });
                }
                shared.Stop();
            });
        }
        // A game that lost the back key or the signal is stopped well after the flood, so the
        // run ends and says so instead of waiting for ever.
        std::mutex doneMutex;
        std::condition_variable doneChanged;
        bool done = false;
        std::thread watchdog([&] {
            shared.AwaitSent(std::numeric_limits<long>::max());
            std::unique_lock<std::mutex> hold(doneMutex);
            if (!doneChanged.wait_for(hold, std::chrono::seconds(kGraceSeconds), [&] { return done; }))
                play.Signal(SIGKILL);
        });
        shared.AwaitSent(flood.backAfterMotions);
        const Clock::time_point back = Clock::now();
        backSent = keyboard.Ready();
        if (backSent) {
            keyboard.PressBack();
            r.backKeyServerMs = Ms(Clock::now() - back);
            r.quitScreenShown = play.ReadUntil("\"ev\":\"screen\",\"name\":\"QuitScreen\"");
            if (r.quitScreenShown) r.backKeyMs = Ms(Clock::now() - back);
        }
        shared.AwaitSent(shared.Sent() + flood.sigtermAfterMotions);
        r.signalledDuringFlood = !shared.Stopped();
        const Clock::time_point term = Clock::now();
        play.Signal(SIGTERM);
        // The end is the game's `end` line, then its exit.
        play.ReadUntil("\"ev\":\"end\"");
        r.status = play.Wait();
        r.sigtermMs = Ms(Clock::now() - term);
        {
            std::lock_guard<std::mutex> hold(doneMutex);
            done = true;
        }
        doneChanged.notify_all();
        shared.Stop();
        watchdog.join();
        if (timer.joinable()) timer.join();
        for (std::thread& t : clients) t.join();
        r.floodSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        r.motions = shared.Sent();
    } else {
        r.status = play.Wait();
    }
    r.trace = play.Output();
    r.errors =
        (backSent ? std::string() : "no mapped window named Corvella took the back key\n") + play.Errors();
    const std::size_t end = r.trace.find("\"ev\":\"end\"");
    if (end != std::string::npos) {
        const std::string line = r.trace.substr(end, r.trace.find('\n', end) - end);
        r.endedBySignal = line.find("\"reason\":\"signal\"") != std::string::npos;
        r.longestFrameMs = NumberAfter(line, "longestFrameMs");
    }
    server.Signal(SIGTERM);
    server.Wait();
    return r;
}

}  // namespace pointerflood
