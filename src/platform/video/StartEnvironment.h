#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// Engine-internal: what the environment tells SDL's video start, changed for the span of that
/// start only, where two of its costs buy this game nothing:
///  - the Compose table. Xlib's input method reads the locale's whole table (some 5,700 lines,
///    several milliseconds) to compose typed text from dead keys and the Compose key. The game
///    takes no text, only keys, and a key comes as the same key event with or without the
///    table; the table given is an empty one.
///  - a session bus that cannot be found. With no bus address and no bus in the runtime
///    folder, libdbus forks the game to run `dbus-launch --autolaunch`, which takes milliseconds
///    for a program this size. Where no dbus-launch is installed that can only fail; the
///    address given then is one libdbus refuses at once, with the same outcome: SDL goes on
///    without the bus, as it would have.
/// The variables are put back as they were when the object goes, so that the programs the game
/// starts (the browser for a link) see the player's own environment.
class StartEnvironment {
public:
    /// Reads a variable of the environment (null when unset).
    using Lookup = std::function<const char*(const char*)>;
    /// Whether a file of that path exists (`exists`) or is a program one may run (`runnable`).
    using PathTest = std::function<bool(const std::string&)>;

    /// Changes the environment; `sessionBusFindable` as `SessionBusFindable` says.
    explicit StartEnvironment(bool sessionBusFindable);
    ~StartEnvironment();
    StartEnvironment(const StartEnvironment&) = delete;
    StartEnvironment& operator=(const StartEnvironment&) = delete;

    /// Whether libdbus could reach a session bus or try to start one: an address is given, a
    /// bus sits at $XDG_RUNTIME_DIR/bus, or a dbus-launch is there to run (in /usr/bin, or in
    /// a folder of PATH; "/bin:/usr/bin" without one, as for execvp).
    static bool SessionBusFindable(const Lookup& lookup, const PathTest& exists, const PathTest& runnable);
    /// The same for this process's environment and files.
    static bool SessionBusFindable();

private:
    void Set(const char* name, const char* value);

    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
};
