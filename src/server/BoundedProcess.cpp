#include "server/BoundedProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::int64_t ResidentBytes(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) {
        return 0;
    }
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return read == 2 ? static_cast<std::int64_t>(resident) * sysconf(_SC_PAGESIZE) : 0;
}

/// The environment a verifier runs in: a search path, its own folder as home and data
/// folder, no sound device; the sanitizers' settings pass through for sanitizer builds.
std::vector<std::string> ChildEnvironment(const std::string& folder) {
    std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + folder,
                                    "XDG_DATA_HOME=" + folder, "SDL_AUDIODRIVER=dummy", "LC_ALL=C.UTF-8"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            env.push_back(std::string(name) + "=" + value);
        }
    }
    return env;
}

rlim_t CpuLimit(const ProcessBounds& bounds) {
    return static_cast<rlim_t>(bounds.cpuSeconds < 1 ? 1 : bounds.cpuSeconds);
}

/// What the child does between its start and the program's: its own process group, a lower
/// priority, the CPU
/// limit (SIGXCPU, then SIGKILL a second later), no core file, no input, our pipes as its
/// output, its folder, and no other descriptor of ours.
struct ChildSetup {
    char* const* argv;
    char* const* env;
    const char* folder;
    int out;
    int err;
    rlim_t cpu;
};

[[noreturn]] void ExecChild(const ChildSetup& s) {
    setpgid(0, 0);
    // Verification is batch work: the server's answers come first.
    setpriority(PRIO_PROCESS, 0, 10);
    const rlimit cpuLimit{s.cpu, s.cpu + 1};
    setrlimit(RLIMIT_CPU, &cpuLimit);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(s.out, 1) < 0 || dup2(s.err, 2) < 0 || chdir(s.folder) != 0) {
        _exit(127);
    }
    close_range(3, ~0U, 0);
    execve(s.argv[0], s.argv, s.env);
    _exit(127);
}

/// vfork: the child borrows our memory until it execs, so a start costs no copy of the
/// server's page tables and stalls none of its other threads. The child makes only system
/// calls before the exec. A function of its own, so that no caller's variables live across it.
[[gnu::noinline]] pid_t StartChild(const ChildSetup& setup) {
    const pid_t pid = vfork();
    if (pid == 0) {
        ExecChild(setup);
    }
    return pid;
}

}  // namespace

ProcessResult RunBounded(const std::vector<std::string>& argv, const std::string& folder,
                         const ProcessBounds& bounds) {
    ProcessResult result;
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        result.why = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        result.why = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    // Everything the child needs is made before it starts.
    std::vector<std::string> env = ChildEnvironment(folder);
    std::vector<char*> cargv;
    std::vector<char*> cenv;
    for (const std::string& a : argv) {
        cargv.push_back(const_cast<char*>(a.c_str()));
    }
    cargv.push_back(nullptr);
    for (std::string& e : env) {
        cenv.push_back(e.data());
    }
    cenv.push_back(nullptr);
    const ChildSetup setup{cargv.data(), cenv.data(), folder.c_str(),
                           outPipe[1],   errPipe[1],  CpuLimit(bounds)};
    const pid_t pid = StartChild(setup);
    if (pid < 0) {
        result.why = std::string("cannot start a process: ") + std::strerror(errno);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(fd);
        }
        return result;
    }
    result.started = true;
    close(outPipe[1]);
    close(errPipe[1]);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(bounds.wallSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int openPipes = 2;
    bool killed = false;
    auto end = [&] {
        if (!killed) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            killed = true;
        }
    };
    while (openPipes > 0) {
        const int ready = poll(fds, 2, 20);
        if (ready < 0 && errno != EINTR) {
            end();
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --openPipes;
                } else if (sinks[i]->size() < bounds.outputBytes) {
                    sinks[i]->append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n),
                                                                   bounds.outputBytes - sinks[i]->size()));
                }
            }
        }
        if (bounds.memoryBytes > 0 && ResidentBytes(pid) > bounds.memoryBytes) {
            result.overMemory = true;
            end();
        }
        if (Clock::now() > deadline) {
            result.overWall = true;
            end();
        }
    }
    for (const pollfd& p : fds) {
        if (p.fd >= 0) {
            close(p.fd);
        }
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // A child that left its group behind (it forked) goes with it.
    ::kill(-pid, SIGKILL);
    result.peakMemoryBytes = static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
    if (bounds.memoryBytes > 0 && result.peakMemoryBytes > bounds.memoryBytes) {
        result.overMemory = true;
    }
    const double cpuUsed = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.cpuSeconds = cpuUsed;
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        if (result.signal == SIGXCPU ||
            (result.signal == SIGKILL && !killed && cpuUsed >= static_cast<double>(CpuLimit(bounds)))) {
            result.overCpu = true;
        }
    }
    return result;
}
