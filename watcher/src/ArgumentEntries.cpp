// SPDX-License-Identifier: MIT
#include <watcher/Arguments.h>

#include <algorithm>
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

TStringList SplitCommandLine(std::string_view CommandLine) {
    TStringList arguments;
    for (std::size_t start = 0; start < CommandLine.size();) {
        const std::size_t end = std::min(CommandLine.find('\0', start), CommandLine.size());
        arguments.emplace_back(CommandLine.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

} // namespace watcher
