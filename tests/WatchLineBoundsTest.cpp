// SPDX-License-Identifier: MIT
// No input makes watch-line take memory without end: a command line longer than the bound, from
// a file, standard input or a process, is skipped, said on standard error and counted in the exit
// status, and endless input without a line feed is read in bounded memory.
#include "WatchLineRun.h"

#include <fmt/format.h>

#include <chrono>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

TEST(WatchLineBounds, ALineLongerThanTheBoundIsSkippedSaidAndCounted) {
    const std::string fits = "p Mode=" + std::string(9, 'x');
    const std::string over = fits + "y";
    ASSERT_EQ(fits.size(), 16u);
    // the bound counts neither the line feed nor the carriage return of a CR LF ending
    const std::string text = fits + "\n" + over + "\n" + fits + "\r\n" + over + "\r\n" + over;
    const std::string file = WriteFile("bounds.txt", text);
    const std::string skipped = ": a command line of 17 bytes, longer than the 16 of --max-line, "
                                "skipped\n";
    for (const bool standardInput : {false, true}) {
        const std::string name = standardInput ? "standard input" : file;
        const ProcessResult run = RunProcess(
            kWatchLine,
            {"-o", "--params", "Mode", "--max-line", "16", "-f", standardInput ? "-" : file},
            standardInput ? text : "");
        EXPECT_EQ(run.exitCode, 2) << name;
        EXPECT_EQ(run.out, fmt::format("{0}:1\tparam\tMode\texact\txxxxxxxxx\n"
                                       "{0}:3\tparam\tMode\texact\txxxxxxxxx\n",
                                       standardInput ? "-" : file));
        EXPECT_EQ(run.err,
                  fmt::format("watch-line: {0}:2{1}watch-line: {0}:4{1}watch-line: {0}:5{1}", name,
                              skipped));
    }
    // the option raises the bound, with a unit
    const ProcessResult raised = RunProcess(kWatchLine, {"-c", "--max-line", "1K", "-f", file});
    EXPECT_EQ(raised.exitCode, 0);
    EXPECT_EQ(raised.out, "5\n");
    EXPECT_EQ(raised.err, "");
}

TEST(WatchLineBounds, TheDefaultBoundLiesAboveWhatLinuxTakesForArguments) {
    // Linux takes at most 6 MiB of arguments and environment for a new program.
    const std::string longest = "p Mode=" + std::string((std::size_t{6} << 20) - 7, 'x');
    const ProcessResult taken = RunProcess(kWatchLine, {"-c", "--params", "Mode"}, longest);
    EXPECT_EQ(taken.exitCode, 0);
    EXPECT_EQ(taken.out, "1\n");
    const std::string over(std::size_t{8} << 20 | 1, 'x');
    const ProcessResult skipped = RunProcess(kWatchLine, {"-c"}, over + "\np Mode=1\n");
    EXPECT_EQ(skipped.exitCode, 2);
    EXPECT_EQ(skipped.out, "1\n");
    EXPECT_EQ(skipped.err, "watch-line: standard input:1: a command line of 8388609 bytes, longer "
                           "than the 8388608 of --max-line, skipped\n");
}

// Runs `Script` with sh, which ends by becoming watch-line, until it ends, at most `Patience`;
// `Peak` gets the most memory it held, in KiB. That counts the memory of this process as well,
// which the child shared until it started sh.
ProcessResult RunMeasured(const std::string& Script, std::chrono::seconds Patience, long& Peak) {
    StartedProcess started = StartProcess("/bin/sh", {"-c", Script});
    close(started.in);
    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    pollfd fds[2] = {{started.out, POLLIN, 0}, {started.err, POLLIN, 0}};
    char buffer[4096];
    while ((fds[0].fd >= 0 || fds[1].fd >= 0) && std::chrono::steady_clock::now() < deadline) {
        poll(fds, 2, 100);
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    result.ended = fds[0].fd < 0 && fds[1].fd < 0;
    if (!result.ended)
        kill(started.pid, SIGKILL);
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);
    int status = 0;
    rusage usage{};
    wait4(started.pid, &status, 0, &usage);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    Peak = usage.ru_maxrss;
    return result;
}

// AddressSanitizer keeps freed buffers in quarantine and maps shadow memory beside them, so that a
// bounded run holds more there; it is still far below what an unbounded one takes of 256 MiB.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WATCH_LINE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(WATCH_LINE_SANITIZED)
constexpr long kBoundedGrowthKiB = 64L * 1024;
#else
constexpr long kBoundedGrowthKiB = 24L * 1024;
#endif

TEST(WatchLineBounds, EndlessInputWithoutALineFeedIsReadInBoundedMemory) {
    const auto script = [](std::string_view Bytes) {
        return fmt::format("head -c {} /dev/zero | exec '{}' -c -f /dev/stdin", Bytes,
                           kWatchLine.string());
    };
    long idle = 0;
    const ProcessResult none = RunMeasured(script("0"), std::chrono::seconds(90), idle);
    ASSERT_TRUE(none.ended);
    long peak = 0;
    const ProcessResult run = RunMeasured(script("256M"), std::chrono::seconds(90), peak);
    ASSERT_TRUE(run.ended) << "256 MiB of /dev/zero were not read within 90 s";
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "0\n");
    EXPECT_EQ(run.err, "watch-line: /dev/stdin:1: a command line of 268435456 bytes, longer than "
                       "the 8388608 of --max-line, skipped\n");
    // the buffer at the bound, and the one it grew from, above what it takes without input
    EXPECT_LT(peak - idle, kBoundedGrowthKiB) << "KiB, against " << idle << " KiB without input";
}

TEST(WatchLineBounds, AProcessWithLongerArgumentsIsSkippedSaidAndCounted) {
    IdleChild child({std::string(5000, 'x'), "Mode=1"});
    ASSERT_GT(child.Pid(), 0);
    const std::string pid = std::to_string(child.Pid());
    const ProcessResult skipped = RunProcess(kWatchLine, {"-c", "--max-line", "4K", "--pid", pid});
    EXPECT_EQ(skipped.exitCode, 2);
    EXPECT_EQ(skipped.out, "0\n");
    EXPECT_EQ(skipped.err,
              "watch-line: pid " + pid + ": its command line is longer than 4096 bytes\n");
    const ProcessResult read = RunProcess(kWatchLine, {"-c", "--max-line", "8K", "--pid", pid});
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.out, "1\n");
    EXPECT_EQ(read.err, "");
}

TEST(WatchLineBounds, TheBoundIsAPositiveNumberOfBytes) {
    for (const std::string value : {"0", "-1", "1x", "K", "1.5M", "99999999999G"}) {
        const ProcessResult run = RunProcess(kWatchLine, {"--max-line", value, "p"});
        EXPECT_EQ(run.exitCode, 2) << value;
        EXPECT_EQ(run.err, "watch-line: --max-line: '" + value +
                               "' is not a number of bytes\nTry 'watch-line --help' for more "
                               "information.\n")
            << value;
    }
}

} // namespace
