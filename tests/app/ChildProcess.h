#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

/// The game's program (or any other) started as a real process with pipes to its standard
/// input and output; its standard error is collected too. Used where a fault needs a process
/// of its own: two instances at once, signals, environment variables.
class ChildProcess {
public:
    struct Options {
        /// Variables set (or, with nullopt, removed) in the child's environment.
        std::vector<std::pair<std::string, std::optional<std::string>>> env;
        /// A user id to run as (a folder root could read anyway); none keeps ours.
        std::optional<uid_t> user;
    };

    /// Starts `program` with `args`.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, const Options& options);
    /// The game's own program.
    explicit ChildProcess(const std::vector<std::string>& args, const Options& options = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    /// Kills the child if it still runs.
    ~ChildProcess();

    /// Writes to its standard input.
    void Send(const std::string& text);
    /// Closes its standard input.
    void CloseInput();
    /// Reads its standard output up to the first line that contains `text`, blocking; false
    /// when the output ended first. Every line read is kept in Output().
    bool ReadUntil(const std::string& text);
    void Signal(int signal);
    /// True while the child has not ended.
    bool Running();
    /// Waits for the end; the exit status, or 128 + the signal that killed it. The rest of its
    /// output and its standard error are read first.
    int Wait();

    const std::string& Output() const { return out; }
    const std::string& Errors() const { return err; }
    pid_t Pid() const { return pid; }

private:
    void DrainErrors();

    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int errors = -1;
    std::string out;
    std::string pendingOut;
    std::string err;
    std::optional<int> status;
};
