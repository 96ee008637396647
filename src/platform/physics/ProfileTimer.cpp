// Box2D times each step and each island it solves for a profile (b2World::GetProfile) that
// this game never reads. On a field of a hundred balls and more, every ball is an island of
// its own, and those clock reads came to a quarter of a late-level frame. The engine
// therefore supplies Box2D's timer itself, as one that reads no clock: the program's own
// definition takes the place of the library's, and every profile figure reads 0.
#include <box2d/b2_timer.h>

b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const {
    return 0.0f;
}
