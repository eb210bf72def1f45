// SPDX-License-Identifier: MIT
// Watches a command line given as this program's arguments and prints every match.
#include <watcher/Veltor.h>

#include <clocale>
#include <cstdio>
#include <string>

int main() {
    std::setlocale(LC_ALL, "");

    watcher::TVeltor veltor;
    veltor.ParamWatch = {"Mode", "Password"};
    veltor.SwitchWatch = {"Src"};
    veltor.OnParamMatch = [](watcher::TVeltor*, bool CaseMatch, std::string Param,
                             std::string Reference) {
        std::printf("param %s %s [%s]\n", Param.c_str(), CaseMatch ? "exact" : "any-case",
                    Reference.c_str());
    };
    veltor.OnSwitchMatch = [](watcher::TVeltor*, bool CaseMatch, std::string ParamSwitch,
                              std::string Reference) {
        std::printf("switch %s %s [%s]\n", ParamSwitch.c_str(), CaseMatch ? "exact" : "any-case",
                    Reference.c_str());
    };

    // With `useProgramParams` left true, an evaluation reads this program's own arguments.
    veltor.SettingsLoaded();
    return veltor.FoundParams().size() + veltor.FoundSwitches().size() > 0 ? 0 : 1;
}
