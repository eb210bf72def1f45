// SPDX-License-Identifier: MIT
// Starts processes in bursts, for watch-line --follow to catch: COUNT processes
// `PROGRAM [ARGUMENTS...] Mode=N`, N counting up from FIRST, 200 started at once, each burst once
// the last one has ended. Prints "N PID" for each process, so that what was caught can be set
// against what was started.
//
//   exec_bursts FIRST COUNT PROGRAM [ARGUMENTS...]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr std::uint64_t kBurst = 200;

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: exec_bursts FIRST COUNT PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const std::uint64_t first = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t count = std::strtoull(argv[2], nullptr, 10);
    std::vector<std::string> words(argv + 3, argv + argc);
    words.emplace_back();
    std::vector<pid_t> burst;
    for (std::uint64_t n = first; n < first + count;) {
        burst.clear();
        for (; n < first + count && burst.size() < kBurst; ++n) {
            words.back() = "Mode=" + std::to_string(n);
            std::vector<char*> arguments;
            arguments.reserve(words.size() + 1);
            for (std::string& word : words)
                arguments.push_back(word.data());
            arguments.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawn(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
                std::perror(arguments[0]);
                return 1;
            }
            burst.push_back(pid);
            std::printf("%llu %d\n", static_cast<unsigned long long>(n), pid);
        }
        for (const pid_t pid : burst)
            waitpid(pid, nullptr, 0);
    }
    return 0;
}
