#include "platform/input/InputSystem.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/video/Video.h"
#include "platform/video/X11Events.h"

namespace {
constexpr float kStickDeadZone = 0.2f;
/// How long one frame's pump of the window system may read pointer events: past it, the
/// window's pointer events are paused until the next frame (X11Events::PausePointer).
constexpr auto kPumpBudget = std::chrono::milliseconds(4);

/// The pump under way: when it began, whether its budget is spent. SDL calls the watch below
/// from inside SDL_PumpEvents, on the main thread, for every event it queues.
struct Pump {
    bool on = false;
    std::chrono::steady_clock::time_point start;
} pump;

int WatchPump(void* /*unused*/, SDL_Event* /*event*/) {
    if (pump.on && std::chrono::steady_clock::now() - pump.start > kPumpBudget) {
        // What the server has sent is still read; it sends no more pointer events this frame.
        X11Events::PausePointer();
        pump.on = false;
    }
    return 0;
}

std::optional<Key> KeyOfSdl(SDL_Keycode code) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_a:
            return Key::A;
        case SDLK_d:
            return Key::D;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        case SDLK_F11:
            return Key::F11;
        default:
            return std::nullopt;
    }
}

/// The pad's B and back buttons are the back key, A presses the focused button, and the d-pad
/// gives the arrows (which also drive the "Horizontal" axis).
std::optional<Key> KeyOfControllerButton(std::uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_B:
            return Key::Back;
        case SDL_CONTROLLER_BUTTON_A:
            return Key::Enter;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::Right;
        default:
            return std::nullopt;
    }
}

std::optional<WindowEvent> WindowEventOfSdl(std::uint8_t event) {
    switch (event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return WindowEvent::Blur;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return WindowEvent::Focus;
        // A window manager minimises an X window by unmapping it; SDL tells that as hidden.
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            return WindowEvent::Minimize;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            return WindowEvent::Restore;
        default:
            return std::nullopt;
    }
}

/// The events SDL holds at the start of a frame, taken in batches without pumping again: a
/// pointer that floods the queue faster than a frame drains it can then never hold a frame
/// up, and what comes in meanwhile waits for the next frame.
class QueuedEvents {
public:
    QueuedEvents() {
        pump.on = true;
        pump.start = std::chrono::steady_clock::now();
        SDL_PumpEvents();
        pump.on = false;
        left = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    /// Takes every quit (the window closed, the system asked) out of the queue, wherever it
    /// stands in it; true when there was one.
    bool TakeQuit() {
        SDL_Event quit;
        bool any = false;
        while (SDL_PeepEvents(&quit, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) {
            any = true;
            --left;
        }
        return any;
    }

    bool Next(SDL_Event& ev) {
        if (at == got) {
            if (left <= 0) return false;
            got = SDL_PeepEvents(batch, std::min(left, kBatch), SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
            at = 0;
            if (got <= 0) return false;
            left -= got;
        }
        ev = batch[at++];
        return true;
    }

private:
    static constexpr int kBatch = 128;
    SDL_Event batch[kBatch];
    int left = 0;
    int got = 0;
    int at = 0;
};

VideoSystem* CurrentVideo() {
    return Engine::HasCurrent() ? Engine::Current().FindSystem<VideoSystem>() : nullptr;
}

Vec2 WindowToScreen(int x, int y) {
    const Vec2 p{static_cast<float>(x), static_cast<float>(y)};
    VideoSystem* video = CurrentVideo();
    return video ? video->WindowToScreen(p) : p;
}
}  // namespace

InputSystem::InputSystem(bool readsDevices) : readDevices(readsDevices) {
    if (!readDevices) return;
    // One finger, one touch: no mouse events from touches and no touches from the mouse.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Game controllers are looked for from the second frame on (StartControllers): finding
    // them takes milliseconds the first picture need not wait for.
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    SDL_AddEventWatch(WatchPump, nullptr);
}

InputSystem::~InputSystem() {
    for (void* c : controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    if (controllersStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (readDevices) {
        SDL_DelEventWatch(WatchPump, nullptr);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

void InputSystem::StartControllers() {
    controllersAsked = true;
    // The pads already plugged in come as device-added events, read in this same frame.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        SDL_Log("input: game controllers unavailable (%s); keyboard, mouse and touch still work",
                SDL_GetError());
        return;
    }
    controllersStarted = true;
}

InputSystem* InputSystem::Find(const Engine& engine) {
    return engine.FindSystem<InputSystem>();
}

InputSystem& InputSystem::Of(Engine& engine) {
    if (InputSystem* found = Find(engine)) return *found;
    return engine.AddSystem(std::make_unique<InputSystem>(false));
}

const Touch* InputSystem::FindTouch(int fingerId) const {
    for (const Touch& t : touches) {
        if (t.fingerId == fingerId) return &t;
    }
    return nullptr;
}

float InputSystem::Axis(std::string_view axisName) const {
    if (axisName != Input::kHorizontal) return 0.0f;
    if (axisOverride) return std::clamp(*axisOverride, -1.0f, 1.0f);
    float keyboard = 0.0f;
    if (KeyHeld(Key::Right) || KeyHeld(Key::D)) keyboard += 1.0f;
    if (KeyHeld(Key::Left) || KeyHeld(Key::A)) keyboard -= 1.0f;
    return std::clamp(keyboard + stickAxis, -1.0f, 1.0f);
}

void InputSystem::InjectTouchDown(Vec2 screenPx) {
    pending.push_back({EventKind::PointerDown, kPrimaryPointer, screenPx});
}
void InputSystem::InjectTouchMove(Vec2 screenPx) {
    pending.push_back({EventKind::PointerMove, kPrimaryPointer, screenPx});
}
void InputSystem::InjectTouchUp() {
    pending.push_back({EventKind::PointerUp, kPrimaryPointer, {}});
}

void InputSystem::InjectFingerDown(std::int64_t finger, Vec2 screenPx) {
    pending.push_back({EventKind::PointerDown, finger & INT64_MAX, screenPx});
}
void InputSystem::InjectFingerMove(std::int64_t finger, Vec2 screenPx) {
    pending.push_back({EventKind::PointerMove, finger & INT64_MAX, screenPx});
}
void InputSystem::InjectFingerUp(std::int64_t finger) {
    pending.push_back({EventKind::PointerUp, finger & INT64_MAX, {}});
}

void InputSystem::InjectKeyDown(Key key) {
    Event e{EventKind::KeyDown};
    e.key = key;
    e.oneFrame = true;
    pending.push_back(e);
}

void InputSystem::SetKeyHeld(Key key, bool held) {
    Event e{held ? EventKind::KeyDown : EventKind::KeyUp};
    e.key = key;
    pending.push_back(e);
}

void InputSystem::SetAxisOverride(std::optional<float> value) {
    axisOverride = value;
}

void InputSystem::InjectWindowEvent(WindowEvent event) {
    Event e{EventKind::Window};
    e.window = event;
    pending.push_back(e);
}

int InputSystem::FreeFingerId() const {
    for (int id = 0;; ++id) {
        if (FindTouch(id) == nullptr) return id;
    }
}

void InputSystem::BeginFrame() {
    for (std::size_t i = touches.size(); i-- > 0;) {
        if (fingers[i].ended) {
            touches.erase(touches.begin() + static_cast<std::ptrdiff_t>(i));
            fingers.erase(fingers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        touches[i].phase = TouchPhase::Stationary;
        touches[i].deltaPosition = {};
        fingers[i].began = fingers[i].moved = false;
    }
    for (KeyState& k : keys) k.down = k.up = false;
    windowEvents.fill(false);
    windowOrder.clear();
}

bool InputSystem::Apply(const Event& e) {
    auto live = [&]() -> int {
        for (std::size_t i = 0; i < fingers.size(); ++i) {
            if (fingers[i].source == e.source && !fingers[i].ended) return static_cast<int>(i);
        }
        return -1;
    };
    switch (e.kind) {
        case EventKind::PointerDown: {
            if (live() >= 0) return true;  // already down
            for (const Finger& f : fingers) {
                if (f.source == e.source) return false;  // lifted this frame: down again next frame
            }
            Touch t;
            t.fingerId = FreeFingerId();
            t.position = e.position;
            t.phase = TouchPhase::Began;
            touches.push_back(t);
            fingers.push_back({e.source, true, false, false});
            return true;
        }
        case EventKind::PointerMove: {
            const int i = live();
            if (i < 0) return true;
            Touch& t = touches[static_cast<std::size_t>(i)];
            t.deltaPosition += e.position - t.position;
            t.position = e.position;
            if (!fingers[static_cast<std::size_t>(i)].began) t.phase = TouchPhase::Moved;
            return true;
        }
        case EventKind::PointerUp: {
            const int i = live();
            if (i < 0) return true;
            Finger& f = fingers[static_cast<std::size_t>(i)];
            if (f.began) return false;  // seen down for one frame first
            f.ended = true;
            touches[static_cast<std::size_t>(i)].phase = TouchPhase::Ended;
            return true;
        }
        case EventKind::KeyDown: {
            KeyState& k = keys[Index(e.key)];
            if (!k.held) {
                k.down = true;
                k.shifted = keys[Index(Key::Shift)].held;
            }
            if (!k.held && e.key == Key::F11) {
                if (VideoSystem* video = CurrentVideo()) video->ToggleFullscreen();
            }
            k.held = true;
            if (e.oneFrame) {
                Event up{EventKind::KeyUp};
                up.key = e.key;
                nextFrame.push_back(up);
            }
            return true;
        }
        case EventKind::KeyUp: {
            KeyState& k = keys[Index(e.key)];
            if (k.held) k.up = true;
            k.held = false;
            return true;
        }
        case EventKind::Window:
            windowEvents[static_cast<std::size_t>(e.window)] = true;
            windowOrder.push_back(e.window);
            Trace::Write(TraceEvents::kWindow,
                         [&](TraceEvent& t) { t.Field("event", Input::WindowEventName(e.window)); });
            if (e.window == WindowEvent::Blur || e.window == WindowEvent::Minimize) {
                // The keys let go while the window was away would never be seen released.
                for (KeyState& k : keys) {
                    if (k.held) k.up = true;
                    k.held = false;
                }
            }
            return true;
    }
    return true;
}

void InputSystem::ReadInput() {
    BeginFrame();
    if (playback) {
        // What the devices and a script sent is not the replay's: it is let go unread.
        pending.clear();
        nextFrame.clear();
        return;
    }
    if (readDevices) DrainDevices();
    // Copied into storage kept from frame to frame, so reading input allocates nothing.
    std::vector<Event>& queue = frameQueue;
    queue.assign(nextFrame.begin(), nextFrame.end());
    nextFrame.clear();
    queue.insert(queue.end(), pending.begin(), pending.end());
    pending.clear();
    // A pointer whose event must wait for the next frame holds its later events back with it,
    // in order; keys and the other pointers go on, so a flood of taps on one finger never
    // delays the back key or another finger.
    std::vector<std::int64_t>& held = heldSources;
    held.clear();
    for (const Event& e : queue) {
        const bool pointer = IsPointerEvent(e.kind);
        if (pointer && std::find(held.begin(), held.end(), e.source) != held.end()) {
            pending.push_back(e);
        } else if (!Apply(e)) {
            held.push_back(e.source);
            pending.push_back(e);
        }
    }
    for (std::int64_t source : held) CoalescePending(source);
}

void InputSystem::CaptureFrame(InputFrame& frame) const {
    frame.touches.assign(touches.begin(), touches.end());
    frame.keys = 0;
    for (int i = 0; i < kKeyCount; ++i) {
        const KeyState& k = keys[static_cast<std::size_t>(i)];
        const unsigned bits = (k.held ? InputFrame::kHeldBit : 0u) | (k.down ? InputFrame::kDownBit : 0u) |
                              (k.up ? InputFrame::kUpBit : 0u) | (k.shifted ? InputFrame::kShiftedBit : 0u);
        frame.keys |= static_cast<std::uint64_t>(bits) << (4 * i);
    }
    frame.windowEvents.assign(windowOrder.begin(), windowOrder.end());
    frame.stickAxis = stickAxis;
    frame.axisOverride = axisOverride;
}

void InputSystem::PlayFrame(const InputFrame& frame) {
    touches.assign(frame.touches.begin(), frame.touches.end());
    fingers.assign(touches.size(), Finger{kPrimaryPointer});
    for (int i = 0; i < kKeyCount; ++i) {
        const unsigned bits = static_cast<unsigned>(frame.keys >> (4 * i)) & 0xFu;
        KeyState& k = keys[static_cast<std::size_t>(i)];
        k.held = (bits & InputFrame::kHeldBit) != 0;
        k.down = (bits & InputFrame::kDownBit) != 0;
        k.up = (bits & InputFrame::kUpBit) != 0;
        k.shifted = (bits & InputFrame::kShiftedBit) != 0;
    }
    windowEvents.fill(false);
    windowOrder.assign(frame.windowEvents.begin(), frame.windowEvents.end());
    for (const WindowEvent event : frame.windowEvents) {
        windowEvents[static_cast<std::size_t>(event)] = true;
        Trace::Write(TraceEvents::kWindow,
                     [&](TraceEvent& t) { t.Field("event", Input::WindowEventName(event)); });
    }
    stickAxis = frame.stickAxis;
    axisOverride = frame.axisOverride;
}

bool InputSystem::IsPointerEvent(EventKind kind) {
    return kind == EventKind::PointerDown || kind == EventKind::PointerMove || kind == EventKind::PointerUp;
}

void InputSystem::CoalescePending(std::int64_t source) {
    // A finger is seen down for at least a frame and up for at least a frame, so one finger
    // shows at most one tap every two frames. Of the taps waiting beyond the next one only the
    // last is kept, and moves in a row become the last of them (the touch's delta sums the
    // same), so the waiting events of a finger stay a handful however fast it taps.
    std::vector<std::size_t> downs;  // the finger's waiting downs after its first waiting event
    bool first = true;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (pending[i].source != source || !IsPointerEvent(pending[i].kind)) continue;
        if (!first && pending[i].kind == EventKind::PointerDown) downs.push_back(i);
        first = false;
    }
    std::vector<Event> kept;
    kept.reserve(pending.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const Event& e = pending[i];
        const bool mine = e.source == source && IsPointerEvent(e.kind);
        if (mine && downs.size() >= 2 && i >= downs.front() && i < downs.back()) continue;
        if (mine && e.kind == EventKind::PointerMove && !kept.empty()) {
            // The finger's previous waiting event, if it is a move, gives way to this one.
            auto previous = std::find_if(kept.rbegin(), kept.rend(), [&](const Event& k) {
                return k.source == source && IsPointerEvent(k.kind);
            });
            if (previous != kept.rend() && previous->kind == EventKind::PointerMove) {
                previous->position = e.position;
                continue;
            }
        }
        kept.push_back(e);
    }
    pending.swap(kept);
}

void InputSystem::PushMove(std::int64_t source, Vec2 position) {
    // A move after a move of the same pointer, with nothing of that pointer between, only
    // moves it further: the touch's delta sums the same.
    for (auto e = pending.rbegin(); e != pending.rend(); ++e) {
        if (e->source != source || !IsPointerEvent(e->kind)) continue;
        if (e->kind == EventKind::PointerMove) {
            e->position = position;
            return;
        }
        break;
    }
    pending.push_back({EventKind::PointerMove, source, position});
}

void InputSystem::DrainDevices() {
    if (!controllersAsked && drained++ > 0) StartControllers();
    SDL_Event ev;
    // Pointer events paused by the last frame's pump come again; what the pointer did in
    // between is asked of the server below.
    const bool resumed = X11Events::ResumePointer();
    QueuedEvents queue;
    if (queue.TakeQuit() && Engine::HasCurrent()) Engine::Current().Quit();
    std::optional<std::uint32_t> hinted;  // the window whose drag moved this frame, on X11
    while (queue.Next(ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                if (Engine::HasCurrent()) Engine::Current().Quit();
                break;
            case SDL_WINDOWEVENT:
                if (const std::optional<WindowEvent> w = WindowEventOfSdl(ev.window.event))
                    InjectWindowEvent(*w);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (ev.key.repeat != 0) break;
                const std::optional<Key> key = KeyOfSdl(ev.key.keysym.sym);
                if (!key) break;
                SetKeyHeld(*key, ev.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                mouseLeftHeld = ev.type == SDL_MOUSEBUTTONDOWN;
                mouseWindow = ev.button.windowID;
                pending.push_back(
                    {ev.type == SDL_MOUSEBUTTONDOWN ? EventKind::PointerDown : EventKind::PointerUp,
                     kPrimaryPointer, WindowToScreen(ev.button.x, ev.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID || (ev.motion.state & SDL_BUTTON_LMASK) == 0) break;
                // On X11 a move is a hint that the pointer moved; where it is now is asked
                // once the frame's events are in (see below).
                if (X11Events::MotionHinted()) {
                    hinted = ev.motion.windowID;
                } else {
                    PushMove(kPrimaryPointer, WindowToScreen(ev.motion.x, ev.motion.y));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const EventKind kind = ev.type == SDL_FINGERDOWN ? EventKind::PointerDown
                                       : ev.type == SDL_FINGERUP ? EventKind::PointerUp
                                                                 : EventKind::PointerMove;
                const Vec2 normalized{ev.tfinger.x, ev.tfinger.y};
                VideoSystem* video = CurrentVideo();
                const Vec2 p = video ? video->NormalizedToScreen(normalized) : normalized;
                // SDL finger ids are non-negative; the primary pointer keeps the negative one.
                const std::int64_t finger = static_cast<std::int64_t>(ev.tfinger.fingerId) & INT64_MAX;
                if (kind == EventKind::PointerMove) {
                    PushMove(finger, p);
                } else {
                    pending.push_back({kind, finger, p});
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which))
                    controllers.push_back(c);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (std::size_t i = 0; i < controllers.size(); ++i) {
                    auto* c = static_cast<SDL_GameController*>(controllers[i]);
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == ev.cdevice.which) {
                        SDL_GameControllerClose(c);
                        controllers.erase(controllers.begin() + static_cast<std::ptrdiff_t>(i));
                        break;
                    }
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (const std::optional<Key> key = KeyOfControllerButton(ev.cbutton.button))
                    SetKeyHeld(*key, ev.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            default:
                break;
        }
    }
    if (X11Events::MotionHinted() && (hinted || mouseLeftHeld || resumed)) {
        // Later than every event taken this frame, so a drag ends where the pointer is. Asked
        // every frame of a drag, which also lets the server send the next hint.
        const std::uint32_t window = hinted ? *hinted : mouseWindow;
        if (const std::optional<X11Events::Pointer> p = X11Events::QueryPointer(window)) {
            // A press or a release the server never sent while the pointer was paused.
            if (resumed && p->leftHeld != mouseLeftHeld) {
                mouseLeftHeld = p->leftHeld;
                pending.push_back({p->leftHeld ? EventKind::PointerDown : EventKind::PointerUp,
                                   kPrimaryPointer, WindowToScreen(p->x, p->y)});
            }
            if (p->leftHeld) PushMove(kPrimaryPointer, WindowToScreen(p->x, p->y));
        }
    }
    // The stick and the pad's arrows are read as they stand at the start of the frame.
    stickAxis = 0.0f;
    for (void* handle : controllers) {
        auto* c = static_cast<SDL_GameController*>(handle);
        float v = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
        if (std::fabs(v) < kStickDeadZone) v = 0.0f;
        if (std::fabs(v) > std::fabs(stickAxis)) stickAxis = std::clamp(v, -1.0f, 1.0f);
    }
}
