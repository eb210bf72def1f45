// SPDX-License-Identifier: MIT
// Evaluates its own arguments the way a program that hosts the component does at start-up, and
// prints what the component made of them: one line per entry, found item and event, each text as
// hex so that blanks, quotes and any byte survive the trip. A first argument of `strtok`,
// `scrub` or `remove` makes it first do to its other arguments, or its file, what programs do.
#include <watcher/Veltor.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

void Print(const char* tag, const std::string& text) {
    std::printf("%s ", tag);
    for (const unsigned char c : text)
        std::printf("%02x", c);
    std::printf("\n");
}

} // namespace

// LeakSanitizer, where the probe is built with it, needs /proc to look at the process's threads and
// fails the run without it; where /proc is hidden the probe goes without the leak check.
extern "C" int __lsan_is_turned_off() { // NOLINT(bugprone-reserved-identifier): the hook's name
    return access("/proc/self", F_OK) != 0 ? 1 : 0;
}

int main(int argc, char** argv) {
    const std::string_view deed = argc > 1 ? argv[1] : "";
    for (int i = 2; i < argc; ++i) {
        if (deed == "strtok")
            std::strtok(argv[i], "=");
        else if (deed == "scrub")
            std::memset(argv[i], 'x', std::strlen(argv[i]));
    }
    // The file named by the second argument, which the test makes this program's own.
    if (deed == "remove" && argc > 2 && std::remove(argv[2]) != 0)
        return 1;

    // Toolkits take their own options out of argv; what the component reads must not depend on it.
    for (int i = 1; i < argc; ++i)
        argv[i] = nullptr;

    watcher::TVeltor veltor;
    veltor.ParamWatch = {"Mode"};
    veltor.SwitchWatch = {"Src", "Log"};
    auto report = [](watcher::TVeltor*, bool CaseMatch, std::string Name, std::string Reference) {
        Print(CaseMatch ? "match-exact" : "match-case", Name + "\t" + Reference);
    };
    veltor.OnParamMatch = report;
    veltor.OnSwitchMatch = report;
    veltor.SettingsLoaded();

    for (const std::string& entry : veltor.ParamString)
        Print("entry", entry);
    for (const std::string& param : veltor.FoundParams())
        Print("param", param);
    for (const std::string& sw : veltor.FoundSwitches())
        Print("switch", sw);
    return 0;
}
