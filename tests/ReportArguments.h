// SPDX-License-Identifier: MIT
#pragma once

// Evaluates the program's own arguments the way a program that hosts the component does at
// start-up, and prints what the component made of them: one line per entry, found item and event,
// each text as hex so that blanks, quotes and any byte survive the trip.

#include <watcher/Veltor.h>

#include <cstdio>
#include <string>

inline void PrintHex(const char* Tag, const std::string& Text) {
    std::printf("%s ", Tag);
    for (const char c : Text)
        std::printf("%02hhx", c);
    std::printf("\n");
}

inline void ReportProgramArguments() {
    watcher::TVeltor veltor;
    veltor.ParamWatch = {"Mode"};
    veltor.SwitchWatch = {"Src", "Log"};
    auto report = [](watcher::TVeltor*, bool CaseMatch, std::string Name, std::string Reference) {
        PrintHex(CaseMatch ? "match-exact" : "match-case", Name + "\t" + Reference);
    };
    veltor.OnParamMatch = report;
    veltor.OnSwitchMatch = report;
    veltor.SettingsLoaded();

    for (const std::string& entry : veltor.ParamString)
        PrintHex("entry", entry);
    for (const std::string& param : veltor.FoundParams())
        PrintHex("param", param);
    for (const std::string& sw : veltor.FoundSwitches())
        PrintHex("switch", sw);
    std::fflush(stdout);
}
