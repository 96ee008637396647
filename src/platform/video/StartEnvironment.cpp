/*
 * Changes environment variables for as long as an object lives: the constructor goes through Set,
 * which records each old value before overwriting it, and the destructor puts the values back.
 * SessionBusFindable gives the answer the constructor takes, and reaches variables and files only
 * through the functions passed to it.
 */
#include "platform/video/StartEnvironment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace {
constexpr const char* kEmptyComposeTable = "/dev/null";
// No transport of that name exists: libdbus answers "unknown address type" without a try.
constexpr const char* kNoBusAddress = "disabled:";
constexpr const char* kDefaultPath = "/bin:/usr/bin";  // execvp's search without PATH
}  // namespace

StartEnvironment::StartEnvironment(bool sessionBusFindable) {
    Set("XCOMPOSEFILE", kEmptyComposeTable);
    if (!sessionBusFindable) Set("DBUS_SESSION_BUS_ADDRESS", kNoBusAddress);
}

StartEnvironment::~StartEnvironment() {
    // Newest first, so that a name set twice would end with its earliest saved value.
    for (auto s = saved.rbegin(); s != saved.rend(); ++s) {
        if (s->value) {
            ::setenv(s->name.c_str(), s->value->c_str(), 1);
        } else {
            ::unsetenv(s->name.c_str());
        }
    }
}

void StartEnvironment::Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // unset variable is kept as nullopt, so it is later unset rather than made empty.
    saved.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
    ::setenv(name, value, 1);
}

bool StartEnvironment::SessionBusFindable(const Lookup& lookup, const PathTest& exists,
                                          const PathTest& runnable) {
    // An address that is set but empty still counts, whereas an empty XDG_RUNTIME_DIR is passed
    // over.
    if (lookup("DBUS_SESSION_BUS_ADDRESS") != nullptr) return true;
    if (const char* runtime = lookup("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        if (exists(std::string(runtime) + "/bus")) return true;
    }
    if (runnable("/usr/bin/dbus-launch")) return true;
    const char* path = lookup("PATH");
    std::string_view rest = path != nullptr ? path : kDefaultPath;
    // Tries one entry a turn: "/a::/b" tests /a, the current folder and /b. The last entry has no
    // colon, so substr takes all that is left and the loop ends after it.
    for (;;) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty entry is the current folder.
        if (runnable((folder.empty() ? std::string(".") : std::string(folder)) + "/dbus-launch")) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

bool StartEnvironment::SessionBusFindable() {
    return SessionBusFindable([](const char* name) { return static_cast<const char*>(std::getenv(name)); },
                              [](const std::string& p) {
                                  struct stat st {};
                                  // Success is enough whatever the file's type, since a bus is a
                                  // socket and not a regular file.
                                  return ::stat(p.c_str(), &st) == 0;
                              },
                              [](const std::string& p) { return ::access(p.c_str(), X_OK) == 0; });
}
