#pragma once

// Starting the game (or this benchmark again) as a child process whose standard output is read
// here, and an X server of the benchmark's own, for benchmarks that measure whole runs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace bench {
/// A started program whose standard output is read here; its standard error goes to a file.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

/// Starts `args` (the first is the program's path) with the environment `env`; `keepFd`, when
/// not -1, stays open in the child under the same number.
inline std::optional<Child> Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                  const std::string& errFile, int keepFd = -1) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);  // inherited across the exec
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    Child c;
    const int rc = posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        std::fprintf(stderr, "bench: cannot start %s: %s\n", argv[0], std::strerror(rc));
        return std::nullopt;
    }
    c.out = fds[0];
    return c;
}

/// The environment of this program with `overrides` (NAME=value) put in.
inline std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                          [&](const std::string& o) { return o.rfind(name + "=", 0) == 0; });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

/// Runs `args` to its end; its standard output goes to `out` when given. True when it exited
/// with status 0.
inline bool RunToEnd(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     std::string* out = nullptr) {
    std::optional<Child> c = Spawn(args, env, "/dev/null");
    if (!c) return false;
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(c->out, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(c->out);
    int status = 0;
    ::waitpid(c->pid, &status, 0);
    if (out != nullptr) *out = text;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// `xdotool` with `args` on an X display (see RunToEnd).
inline bool XDoTool(const std::string& display, const std::vector<std::string>& args,
                    std::string* out = nullptr) {
    std::vector<std::string> all{"/usr/bin/xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    return RunToEnd(all, Environment({"DISPLAY=" + display}), out);
}

/// An X server of our own on a display it picks itself (-displayfd), so benchmarks never meet
/// another X server of this machine; stopped with the object. Like a desktop's X server it
/// stays as it is between the programs it serves (-noreset): by default Xvfb resets itself
/// when its last client leaves, compiling its keymap again, and a program started right after
/// the last one would wait tens of milliseconds for that.
class Xvfb {
public:
    explicit Xvfb(const std::string& screen = "1280x1024x24") {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::vector<std::string> args{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]),
                                            "-screen",       "0",          screen,
                                            "-nolisten",     "tcp",        "-noreset"};
        std::optional<Child> c = Spawn(args, Environment({}), "/dev/null", fds[1]);
        ::close(fds[1]);
        if (!c) {
            ::close(fds[0]);
            return;
        }
        ::close(c->out);
        pid = c->pid;
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char buffer[32];
        while (number.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        const std::size_t nl = number.find('\n');
        if (nl == std::string::npos || nl == 0) {
            Stop();
            return;
        }
        display = ":" + number.substr(0, nl);
    }
    ~Xvfb() { Stop(); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool Running() const { return pid > 0 && !display.empty(); }
    const std::string& Display() const { return display; }

private:
    void Stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    pid_t pid = -1;
    std::string display;
};
}  // namespace bench
