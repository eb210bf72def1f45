// Evaluates its own arguments the way a program that hosts the component does at start-up, and
// prints what the component made of them: one line per entry, found item and event, each text as
// hex so that blanks, quotes and any byte survive the trip.
#include <watcher/Veltor.h>

#include <cstdio>
#include <string>

namespace {

void Print(const char* tag, const std::string& text) {
    std::printf("%s ", tag);
    for (const unsigned char c : text)
        std::printf("%02x", c);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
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
