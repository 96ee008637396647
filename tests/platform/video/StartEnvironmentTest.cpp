/*
 * Checks how the process environment is prepared before video starts: whether a session bus could
 * be found at all, and which variables are changed for how long. The first test passes its own
 * lookup, exists and runnable functions, so its results do not depend on the machine. The second
 * works on the real environment and relies on scopes: ScopedVariable sets the starting state, and
 * an inner block bounds the life of StartEnvironment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "../ScopedVariable.h"
#include "platform/video/StartEnvironment.h"

namespace {
/// A variable of the environment, if set.
std::optional<std::string> Read(const char* name) {
    // getenv gives null for an unset variable but an empty string for an empty one, and the
    // optional keeps the two apart. The text is copied because a later change to the environment
    // may invalidate the pointer.
    const char* v = std::getenv(name);
    return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
}
}  // namespace

// libdbus tries an address that is given, then a bus in the runtime folder, then starting one
// with dbus-launch: only when none of those is there can nothing be found.
TEST(StartEnvironment, ASessionBusIsFindableByAnAddressARuntimeBusOrADbusLaunchToRun) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        std::set<std::string> files;     // exist
        std::set<std::string> programs;  // exist and may run
        bool findable;
    };
    // Some rows guard against a plain joining of strings: an empty XDG_RUNTIME_DIR would give
    // "/bus", which exists in that row and still must not count. In "/opt/a::/opt/b" the empty
    // middle entry means the current folder, hence "./dbus-launch".
    const Case cases[] = {
        {"nothing at all", {{"PATH", "/usr/local/bin:/bin"}}, {}, {}, false},
        {"an address, even an empty one", {{"DBUS_SESSION_BUS_ADDRESS", ""}}, {}, {}, true},
        {"a bus in the runtime folder",
         {{"XDG_RUNTIME_DIR", "/run/user/1000"}},
         {"/run/user/1000/bus"},
         {},
         true},
        {"a runtime folder without a bus", {{"XDG_RUNTIME_DIR", "/run/user/1000"}}, {}, {}, false},
        {"an empty runtime folder name", {{"XDG_RUNTIME_DIR", ""}}, {"/bus"}, {}, false},
        {"dbus-launch where libdbus was built to find it", {}, {}, {"/usr/bin/dbus-launch"}, true},
        {"dbus-launch in the last folder of PATH",
         {{"PATH", "/opt/a:/opt/b"}},
         {},
         {"/opt/b/dbus-launch"},
         true},
        {"dbus-launch in the current folder, an empty PATH entry",
         {{"PATH", "/opt/a::/opt/b"}},
         {},
         {"./dbus-launch"},
         true},
        {"dbus-launch in /bin, searched without PATH", {}, {}, {"/bin/dbus-launch"}, true},
        {"dbus-launch in a folder PATH does not name", {{"PATH", "/opt/a"}}, {}, {"/bin/dbus-launch"}, false},
    };
    for (const Case& c : cases) {
        const auto lookup = [&](const char* name) -> const char* {
            const auto at = c.env.find(name);
            return at == c.env.end() ? nullptr : at->second.c_str();
        };
        // A program also exists as a file, so both sets are asked here, while runnable asks only
        // the second.
        const auto exists = [&](const std::string& p) { return c.files.count(p) + c.programs.count(p) > 0; };
        const auto runnable = [&](const std::string& p) { return c.programs.count(p) > 0; };
        EXPECT_EQ(StartEnvironment::SessionBusFindable(lookup, exists, runnable), c.findable) << c.what;
    }
}

// The compose file starts set and the bus unset, so putting things back has to cover both writing
// an old value and removing a variable.
TEST(StartEnvironment, GivesAnEmptyComposeTableAndNoBusOnlyWhileItLivesThenPutsBackWhatWasThere) {
    const ScopedVariable compose("XCOMPOSEFILE", "/home/player/.XCompose");
    const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    {
        const StartEnvironment start(false);
        EXPECT_EQ(Read("XCOMPOSEFILE"), "/dev/null");
        EXPECT_EQ(Read("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
    }
    EXPECT_EQ(Read("XCOMPOSEFILE"), "/home/player/.XCompose");
    EXPECT_EQ(Read("DBUS_SESSION_BUS_ADDRESS"), std::nullopt);

    // A bus that may be found is left to libdbus; a compose table nobody set is unset again.
    const ScopedVariable noCompose("XCOMPOSEFILE", nullptr);
    // These two stack on the guards at the top of the test. Locals are destroyed in reverse order,
    // so the earlier guards go last.
    const ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
    {
        const StartEnvironment start(true);
        EXPECT_EQ(Read("XCOMPOSEFILE"), "/dev/null");
        EXPECT_EQ(Read("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus");
    }
    EXPECT_EQ(Read("XCOMPOSEFILE"), std::nullopt);
    EXPECT_EQ(Read("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/run/user/1000/bus");
}
