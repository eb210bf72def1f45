// SPDX-License-Identifier: MIT
// Evaluates its own arguments the way a program that hosts the component does at start-up, and
// prints what the component made of them (ReportArguments.h). A first argument of `strtok`, `scrub`
// or `shorten` makes it first do to its other arguments what programs do (ArgumentDeeds.h); one of
// `remove` makes it remove its own file, named by the second.
#include "ArgumentDeeds.h"
#include "ReportArguments.h"

#include <cstdio>
#include <string_view>

#include <unistd.h>

// LeakSanitizer, where the probe is built with it, needs /proc to look at the process's threads and
// fails the run without it; where /proc is hidden the probe goes without the leak check.
extern "C" int __lsan_is_turned_off() { // NOLINT(bugprone-reserved-identifier): the hook's name
    return access("/proc/self", F_OK) != 0 ? 1 : 0;
}

int main(int argc, char** argv) {
    const std::string_view deed = argc > 1 ? argv[1] : "";
    if (argc > 2)
        DoToArguments(deed, argc - 2, argv + 2);
    // The file named by the second argument, which the test makes this program's own.
    if (deed == "remove" && argc > 2 && std::remove(argv[2]) != 0)
        return 1;

    // Toolkits take their own options out of argv; what the component reads must not depend on it.
    for (int i = 1; i < argc; ++i)
        argv[i] = nullptr;

    ReportProgramArguments();
    return 0;
}
