#pragma once

#include <cstdio>
#include <string>

/// Engine-internal: holds back what is written on the standard error stream for the span of a
/// library's start, so that the game's own line about that start comes first. Libraries that a
/// start tries and drops say so in lines of their own (Wayland's client library prints
/// "error: XDG_RUNTIME_DIR is invalid…" when there is no Wayland session, before SDL goes on to
/// the next driver); those lines are the game's to say after its own, or to leave out.
class HeldErrors {
public:
    /// Starts holding; where no temporary file can be made, nothing is held.
    HeldErrors();
    /// Writes anything still held to the standard error stream.
    ~HeldErrors();
    HeldErrors(const HeldErrors&) = delete;
    HeldErrors& operator=(const HeldErrors&) = delete;

    /// Stops holding and returns what was written meanwhile; the standard error stream is the
    /// one from before again.
    std::string Release();
    /// The held lines as one line: trimmed, joined by "; ".
    static std::string OneLine(const std::string& held);

private:
    std::FILE* held = nullptr;
    int saved = -1;
};
