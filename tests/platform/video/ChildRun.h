#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <vector>

namespace testing_support {
/// Runs `work` in a child process and returns the words it gave back, or nothing when the
/// child failed. For runs that must start from a fresh process: scene objects draw their
/// random seeds from a counter of the process, so a second scene in the same process differs.
template <typename Word>
std::optional<std::vector<Word>> InChild(const std::function<std::vector<Word>()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(fds[0]);
        const std::vector<Word> words = work();
        const auto* bytes = reinterpret_cast<const char*>(words.data());
        std::size_t left = words.size() * sizeof(Word);
        while (left > 0) {
            const ssize_t n = write(fds[1], bytes, left);
            if (n <= 0) _exit(4);
            bytes += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(words.empty() ? 3 : 0);
    }
    close(fds[1]);
    std::vector<Word> words;
    Word w{};
    while (read(fds[0], &w, sizeof w) == static_cast<ssize_t>(sizeof w)) words.push_back(w);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return words;
}
}  // namespace testing_support
