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

TStringList SplitNulSeparated(std::string_view Text) {
    TStringList arguments;
    for (std::size_t start = 0; start < Text.size();) {
        const std::size_t end = std::min(Text.find('\0', start), Text.size());
        arguments.emplace_back(Text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

TStringList SplitCommandLine(std::string_view Text) {
    return SplitNulSeparated(Text);
}

} // namespace watcher
