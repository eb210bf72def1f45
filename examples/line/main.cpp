// SPDX-License-Identifier: MIT
// Evaluates a command line handed over as text, its first argument, and prints every match.
#include <watcher/Veltor.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    watcher::TVeltor veltor;
    veltor.ParamWatch = {"Mode", "Password"};
    veltor.SwitchWatch = {"Src"};
    const auto print = [](const char* List) {
        return [List](watcher::TVeltor*, bool CaseMatch, std::string Name, std::string Reference) {
            std::printf("%s %s %s [%s]\n", List, Name.c_str(), CaseMatch ? "exact" : "any-case",
                        Reference.c_str());
        };
    };
    veltor.OnParamMatch = print("param");
    veltor.OnSwitchMatch = print("switch");

    veltor.Execute_LINE(argc > 1 ? argv[1] : "backup Mode=full -src:/home \"Password=two words\"");
    std::printf("%zu entries\n", veltor.ParamString.size());
}
