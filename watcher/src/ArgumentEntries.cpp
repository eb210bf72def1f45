// SPDX-License-Identifier: MIT
#include <watcher/Arguments.h>

#include <string_view>

namespace watcher {

namespace {

std::string AsEntry(std::string_view Argument) {
    const bool enclose = Argument.empty() || Argument.front() == '"' ||
                         Argument.find_first_of(" \t") != std::string_view::npos;
    if (!enclose)
        return std::string(Argument);
    std::string entry;
    entry.reserve(Argument.size() + 2);
    entry += '"';
    entry += Argument;
    entry += '"';
    return entry;
}

} // namespace

TStringList ArgumentEntries(const TStringList& Arguments) {
    TStringList entries;
    entries.reserve(Arguments.size());
    for (const std::string& argument : Arguments)
        entries.push_back(AsEntry(argument));
    return entries;
}

} // namespace watcher
