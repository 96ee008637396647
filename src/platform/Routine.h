#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

/// Storage of routine frames, kept and reused: a finished routine's frame goes to a free list
/// of its size and the next routine of that size (the same operation started again) takes it,
/// so starting routines in play does not allocate once each kind has run. Per thread.
namespace RoutineFrames {
void* Allocate(std::size_t size);
void Release(void* frame, std::size_t size) noexcept;
/// Frames kept for reuse on this thread, of every size.
std::size_t KeptCount();
}  // namespace RoutineFrames

/// How a suspended routine waits.
enum class WaitKind {
    None,         ///< not waiting (running or finished)
    NextFrame,    ///< resumes in the routine step of the next frame
    GameSeconds,  ///< resumes at the first frame whose game time has reached the target
    RealSeconds,  ///< like GameSeconds but counts real (unscaled) time
    EndOfFrame,   ///< resumes after drawing in this frame, even at time scale 0
};

/// A timed routine: a C++20 coroutine owned by a component. Start it with
/// `Component::StartRoutine(name, Routine)`; inside it, `co_await WaitForSeconds{s}`,
/// `co_await WaitForSecondsRealtime{s}`, `co_await WaitForEndOfFrame{}` or `co_await NextFrame{}`.
class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitUntil = 0.0;            // game or real seconds, by waitKind
        unsigned long long waitFrame = 0;  // the frame in which the wait began

        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
        static void* operator new(std::size_t size) { return RoutineFrames::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            RoutineFrames::Release(frame, size);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle = std::exchange(o.handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle, nullptr); }
    bool Valid() const { return static_cast<bool>(handle); }

private:
    void Reset() {
        if (handle) handle.destroy();
        handle = nullptr;
    }
    Handle handle;
};

namespace routine_detail {
/// Frame number and clock readings that waits record when they begin.
unsigned long long CurrentFrame();
double CurrentGameTime();
double CurrentRealTime();
}  // namespace routine_detail

/// Waits `seconds` of game time; resumes at the first frame where they have passed,
/// never in the frame that began the wait. Frozen while the time scale is 0.
struct WaitForSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.waitKind = WaitKind::GameSeconds;
        p.waitUntil = routine_detail::CurrentGameTime() + seconds;
        p.waitFrame = routine_detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.waitKind = WaitKind::RealSeconds;
        p.waitUntil = routine_detail::CurrentRealTime() + seconds;
        p.waitFrame = routine_detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

/// Waits until the end of the current frame (after drawing); goes on at time scale 0.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitKind = WaitKind::EndOfFrame;
        h.promise().waitFrame = routine_detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};

/// Waits for the routine step of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitKind = WaitKind::NextFrame;
        h.promise().waitFrame = routine_detail::CurrentFrame();
    }
    void await_resume() const noexcept {}
};
