#pragma once

#include <watcher/Veltor.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One watched name and how the line matched it, as the window's result columns show it.
struct WatchRow {
    std::string name;
    // Empty until a match event of this list has arrived; then "True", "False" or "NO".
    std::string mode;
    std::string reference;
};

struct Report {
    std::string line;
    watcher::TStringList entries;
    watcher::TStringList params;
    watcher::TStringList switches;
    std::vector<WatchRow> paramRows;
    std::vector<WatchRow> switchRows;
};

// Runs the watcher over `Line` with the given watch lists and collects what it found.
Report Analyse(std::string_view Line, const watcher::TStringList& ParamWatch,
               const watcher::TStringList& SwitchWatch);
