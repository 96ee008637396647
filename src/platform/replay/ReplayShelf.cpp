/*
 * Opens recorded replays in a second copy of the running program and keeps track of the processes
 * it starts. A request goes from the static entry through the current engine's shelf to the spawn,
 * and the new process id joins a list that the per-frame pass and the destructor both work through
 * to collect viewers that have ended.
 */
#include "platform/replay/ReplayShelf.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/Engine.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/replay/ReplayFolder.h"
#include "platform/ui/Notice.h"

extern char** environ;

namespace {
const char* NameOf(ReplayShelf::Which which) {
    return which == ReplayShelf::Which::Best ? "best" : "last";
}
}  // namespace

ReplayShelf::ReplayShelf(std::filesystem::path folder, bool w) : dataFolder(std::move(folder)), window(w) {}

ReplayShelf::~ReplayShelf() {
    // Viewers still open go on by themselves; the ones closed meanwhile are collected.
    EndFrame();
}

void ReplayShelf::Watch(Which which) {
    if (!Engine::HasCurrent()) return;
    if (ReplayShelf* shelf = Engine::Current().FindSystem<ReplayShelf>()) shelf->Open(which);
}

void ReplayShelf::Open(Which which) {
    const std::filesystem::path file = dataFolder.empty()     ? std::filesystem::path()
                                       : which == Which::Best ? ReplayFolder::BestGame(dataFolder)
                                                              : ReplayFolder::LastGame(dataFolder);
    bool opened = false;
    if (file.empty()) {
        Notice::Show(which == Which::Best ? "No best game recorded yet" : "No game recorded yet");
    } else if (window) {
        // The running program again: /proc/self/exe names it whatever the command line said.
        std::vector<std::string> args{"corvella", "--replay", file.string()};
        // The pointers lead into the strings of `args`, so `args` must stay alive and unchanged
        // until the spawn returns; the null entry marks the end of the list.
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ);
        opened = rc == 0;
        if (opened) {
            viewers.push_back(pid);
        } else {
            // posix_spawn returns its error number rather than setting errno, so the text is made
            // from `rc`.
            std::cerr << "corvella: could not open the replay viewer: " << std::strerror(rc) << "\n";
            Notice::Show("The replay could not be opened");
        }
    }
    // Written on every path, so a request with no file or no window is traced too, with `opened`
    // false.
    Trace::Write(TraceEvents::kReplay, [&](TraceEvent& e) {
        e.Field("which", NameOf(which));
        e.Field("file", file.string());
        e.Field("opened", opened);
    });
}

void ReplayShelf::EndFrame() {
    if (viewers.empty()) return;
    // With WNOHANG, waitpid returns 0 at once for a viewer still running, which stays listed. For
    // one that has ended it returns the pid and releases the process entry, so the pid must leave
    // the list: the system may give that number to another process.
    viewers.erase(std::remove_if(viewers.begin(), viewers.end(),
                                 [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == pid; }),
                  viewers.end());
}
