#include "app/StopSignals.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t caught = 0;
struct sigaction previousTerm {};
struct sigaction previousInt {};

void OnStopSignal(int /*signal*/) {
    caught = 1;
}

void Catch(int signal, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read of the script from standard input returns, so the run sees the
    // signal at once. SA_RESETHAND: the next such signal has its usual effect.
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, previous);
}
}  // namespace

StopSignals::StopSignals() {
    caught = 0;
    Catch(SIGTERM, &previousTerm);
    Catch(SIGINT, &previousInt);
}

StopSignals::~StopSignals() {
    sigaction(SIGTERM, &previousTerm, nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
}

bool StopSignals::Caught() {
    return caught != 0;
}

void StopSignals::IgnoreWriteFaults() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}
