/*
 * Stops game time while at least one reason is held, with one bit per reason in a system the
 * engine owns. Holds are not counted: holding a reason twice takes a single release.
 */
#include "core/PlayFreeze.h"

#include <bitset>

#include "platform/Engine.h"

namespace {
/// The reasons of one engine.
struct Reasons final : EngineSystem {
    std::bitset<3> held;
};

Reasons& Current() {
    return Engine::Current().OwnSystem<Reasons>();
}

std::size_t Bit(Freeze reason) {
    return static_cast<std::size_t>(reason);
}
}  // namespace

namespace PlayFreeze {
void Hold(Freeze reason) {
    Current().held.set(Bit(reason));
    Engine::Current().SetTimeScale(0.0f);
}

void Release(Freeze reason) {
    Reasons& reasons = Current();
    reasons.held.reset(Bit(reason));
    // With two reasons held, releasing one leaves the time scale at 0; releasing the second
    // restores it to 1.
    if (reasons.held.none()) Engine::Current().SetTimeScale(1.0f);
}

bool Holds(Freeze reason) {
    return Current().held.test(Bit(reason));
}

bool Any() {
    return Current().held.any();
}
}  // namespace PlayFreeze
