// watch-line: shows in a terminal what the demonstration window shows for a command line.
#include "Print.h"
#include "Report.h"

#include <CLI/CLI.hpp>

#include <clocale>
#include <cstring>
#include <iostream>
#include <langinfo.h>
#include <string>

namespace {

// The window's watch lists.
const watcher::TStringList kParamWatch{"Mode",    "Order",    "User", "Password",
                                       "Message", "Original", "from", "TO"};
const watcher::TStringList kSwitchWatch{"Src", "Dst", "Log"};

// Case rules follow the locale; like the window, read text as UTF-8 whatever the terminal says.
void UseUtf8Characters() {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

int Run(int argc, char** argv) {
    CLI::App app{"Breaks each command line into entries, sorts them into parameters and switches, "
                 "and shows which watched names they match.\nWith no LINE, reads lines from "
                 "standard input. Put -- before lines that begin with a dash.",
                 "watch-line"};
    std::vector<std::string> lines;
    bool json = false;
    watcher::TStringList paramWatch = kParamWatch;
    watcher::TStringList switchWatch = kSwitchWatch;
    app.add_option("LINE", lines, "a whole command line, program name first");
    app.add_flag("--json", json, "print one JSON object per line instead of a table");
    app.add_option("--params", paramWatch, "parameter names to watch for")
        ->delimiter(',')
        ->type_name("NAME,...");
    app.add_option("--switches", switchWatch, "switch names to watch for, without - or /")
        ->delimiter(',')
        ->type_name("NAME,...");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "watch-line: " << error.what() << "\n\n" << app.help();
        return 2;
    }

    bool first = true;
    auto show = [&](const std::string& line) {
        const Report report = Analyse(line, paramWatch, switchWatch);
        if (json) {
            PrintJson(report, std::cout);
            return;
        }
        if (!first)
            std::cout << '\n';
        first = false;
        PrintText(report, std::cout);
    };
    if (!lines.empty()) {
        for (const std::string& line : lines)
            show(line);
    } else {
        for (std::string line; std::getline(std::cin, line);)
            show(line);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    UseUtf8Characters();
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "watch-line: " << error.what() << '\n';
        return 1;
    }
}
