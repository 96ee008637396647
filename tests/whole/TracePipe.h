#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../app/RunHelpers.h"

/// The trace a game in a window writes to its standard output, read a line at a time as it
/// comes (waiting on the pipe, no polling loop). Every line read is kept in `lines`.
class TracePipe {
public:
    explicit TracePipe(int fd) : fd(fd) {}

    /// Lines up to and including the next one that contains `text` (copied to `line` when
    /// given); false when the game ended or said nothing for 30 seconds first.
    bool Until(const std::string& text, std::string* line = nullptr) {
        for (std::string l; Next(l);) {
            lines.push_back(l);
            if (l.find(text) == std::string::npos) continue;
            if (line != nullptr) *line = l;
            return true;
        }
        return false;
    }
    /// Lines up to and including the next whose event is `ev` (and whose `name`, when given,
    /// is `name`); false as for `Until`.
    bool UntilEvent(const std::string& ev, const std::string& name = "") {
        for (std::string l; Next(l);) {
            lines.push_back(l);
            if (testrun::Field(l, "ev") == "\"" + ev + "\"" &&
                (name.empty() || testrun::Field(l, "name") == "\"" + name + "\""))
                return true;
        }
        return false;
    }
    /// Every line to the end of the run.
    void ToEnd() {
        for (std::string l; Next(l);) lines.push_back(l);
    }
    /// Every line read so far, for a failure's message.
    std::string All() const {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    }

    std::vector<std::string> lines;

private:
    bool Next(std::string& line) {
        for (;;) {
            if (const std::size_t nl = pending.find('\n'); nl != std::string::npos) {
                line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return true;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 30000) <= 0) return false;
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int fd;
    std::string pending;
};
