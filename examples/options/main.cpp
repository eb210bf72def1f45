// SPDX-License-Identifier: MIT
// Reads its own arguments as the kernel keeps them and prints the watched GNU options among them,
// as getopt_long would read them, with each option's value; then the arguments as the component's
// entries, enclosed so that each comes back as it was passed.
#include <watcher/Arguments.h>
#include <watcher/OptionWatch.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const watcher::TStringList entries = watcher::SplitNulSeparated(text);
    const watcher::TStringList names = {"password", "p", "user"};

    watcher::MatchOptions(entries, names, [&names](const watcher::OptionMatch& m) {
        std::printf("%s in entry %zu, %s, ", names[m.name].c_str(), m.entry,
                    m.caseMatch ? "exact" : "any-case");
        if (m.valueEntry == watcher::kNoValue) {
            std::printf("no value\n");
        } else {
            std::printf("value [%.*s] in entry %zu\n", static_cast<int>(m.value.size()),
                        m.value.data(), m.valueEntry);
        }
    });

    const watcher::TStringList enclosed = watcher::ArgumentEntries(entries);
    std::printf("arguments as entries:");
    for (std::size_t argument = 1; argument < enclosed.size(); ++argument) {
        std::printf(" %s", enclosed[argument].c_str());
    }
    std::printf("\n");
}
