/*
 * Forks a program with its three standard streams on pipes and gathers what it writes. Bytes from
 * its standard output wait in pendingOut and move to out one whole line at a time, while its
 * standard error goes straight to err. A descriptor of -1 marks a closed stream, and a set status
 * marks a child already reaped, whose pid must not be used again.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {
// Does a single read. End of file sets the caller's own descriptor to -1 through the reference,
// which is what ends the loops in ReadUntil and DrainErrors.
void ReadAvailable(int& fd, std::string& into) {
    if (fd < 0) return;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
        ::close(fd);
        fd = -1;
    }
}
}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const Options& options) {
    int in[2];
    int o[2];
    int e[2];
    // O_CLOEXEC closes the original pipe ends at exec, while the dup2 copies on 0 to 2 stay open.
    // Without it the child would hold the write end of its own input and never see it end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(o, O_CLOEXEC) != 0 || ::pipe2(e, O_CLOEXEC) != 0) return;
    pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(o[1], 1);
        ::dup2(e[1], 2);
        for (const auto& [name, value] : options.env) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        if (options.user && ::setuid(*options.user) != 0) ::_exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(o[1]);
    ::close(e[1]);
    input = in[1];
    output = o[0];
    errors = e[0];
}

ChildProcess::ChildProcess(const std::vector<std::string>& args, const Options& options)
    : ChildProcess(CORVELLA_BINARY, args, options) {}

ChildProcess::~ChildProcess() {
    if (pid > 0 && !status) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    for (int fd : {input, output, errors}) {
        if (fd >= 0) ::close(fd);
    }
}

void ChildProcess::Send(const std::string& text) {
    for (std::size_t done = 0; input >= 0 && done < text.size();) {
        const ssize_t n = ::write(input, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

void ChildProcess::CloseInput() {
    if (input >= 0) ::close(input);
    input = -1;
}

void ChildProcess::DrainErrors() {
    while (errors >= 0) ReadAvailable(errors, err);
}

bool ChildProcess::ReadUntil(const std::string& text) {
    for (;;) {
        // With "ab\ncd" pending, "ab\n" moves to out and "cd" waits for its newline. Lines after a
        // match stay pending for the next call.
        for (std::size_t nl; (nl = pendingOut.find('\n')) != std::string::npos;) {
            const std::string line = pendingOut.substr(0, nl + 1);
            pendingOut.erase(0, nl + 1);
            out += line;
            if (line.find(text) != std::string::npos) return true;
        }
        if (output < 0) return false;
        // Both pipes are read as they fill, so a child that writes much to stderr never stalls.
        pollfd fds[2] = {{output, POLLIN, 0}, {errors, POLLIN, 0}};
        if (::poll(fds, errors >= 0 ? 2 : 1, -1) < 0) continue;
        if (fds[0].revents != 0) ReadAvailable(output, pendingOut);
        if (errors >= 0 && fds[1].revents != 0) ReadAvailable(errors, err);
    }
}

void ChildProcess::Signal(int signal) {
    if (pid > 0 && !status) ::kill(pid, signal);
}

bool ChildProcess::Running() {
    if (pid <= 0 || status) return false;
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) != pid) return true;
    // A child killed by signal 9 gives 137. Storing the status also keeps Wait from reaping twice.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return false;
}

int ChildProcess::Wait() {
    CloseInput();
    // Every complete line contains "\n", so this reads on until the output ends; an unfinished
    // last line is added below.
    while (ReadUntil("\n")) {
    }
    out += pendingOut;
    pendingOut.clear();
    DrainErrors();
    if (status) return *status;  // it ended while Running() looked
    int raw = 0;
    if (pid <= 0 || ::waitpid(pid, &raw, 0) != pid) return *(status = -1);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return *status;
}
