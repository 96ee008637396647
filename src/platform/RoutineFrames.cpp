/*
 * Recycles the memory of routine frames, so that a routine of a size used before can start without
 * a heap allocation. Each thread has its own pool with one free list per rounded size: a release
 * pushes the frame on its list, a later allocation pops it. After a thread's pool is destroyed,
 * both go straight to the plain operators.
 */
#include <cstdint>
#include <new>

#include "platform/Routine.h"

namespace {
// Frames are kept by size, rounded up to 16 bytes; a routine of a size that finds no free
// class (more kinds than classes) is allocated and freed plainly.
constexpr std::size_t kGrain = 16;
constexpr int kClasses = 64;

struct FreeFrame {
    // Written into the released block itself, so the list needs no memory of its own.
    FreeFrame* next;
};

struct SizeClass {
    std::size_t size = 0;  // 0: unused
    FreeFrame* free = nullptr;
    std::size_t kept = 0;
};

struct Pool {
    SizeClass classes[kClasses];
    ~Pool() {
        closed = true;
        for (SizeClass& c : classes) {
            while (c.free != nullptr) {
                FreeFrame* f = c.free;
                c.free = f->next;
                ::operator delete(f);
            }
            c.kept = 0;
        }
    }
    SizeClass* Find(std::size_t size, bool add) {
        for (SizeClass& c : classes) {
            if (c.size == size) return &c;
            if (c.size == 0) {
                if (!add) return nullptr;
                c.size = size;
                return &c;
            }
        }
        return nullptr;
    }
    // Kept outside the pool object, so it can still be read after `~Pool` has run on this thread.
    static inline thread_local bool closed = false;
};

thread_local Pool pool;

std::size_t Rounded(std::size_t size) {
    // 40 bytes become (40 + 15) / 16 * 16 = 48; 48 stays 48.
    return (size + kGrain - 1) / kGrain * kGrain;
}
}  // namespace

namespace RoutineFrames {
void* Allocate(std::size_t size) {
    const std::size_t rounded = Rounded(size);
    if (!Pool::closed) {
        if (SizeClass* c = pool.Find(rounded, true); c != nullptr && c->free != nullptr) {
            FreeFrame* f = c->free;
            c->free = f->next;
            --c->kept;
            return f;
        }
    }
    return ::operator new(rounded);
}

void Release(void* frame, std::size_t size) noexcept {
    if (frame == nullptr) return;
    if (!Pool::closed) {
        if (SizeClass* c = pool.Find(Rounded(size), true)) {
            auto* f = static_cast<FreeFrame*>(frame);
            f->next = c->free;
            c->free = f;
            ++c->kept;
            return;
        }
    }
    ::operator delete(frame);
}

std::size_t KeptCount() {
    std::size_t n = 0;
    if (Pool::closed) return 0;
    for (const SizeClass& c : pool.classes) n += c.kept;
    return n;
}
}  // namespace RoutineFrames
