#include "ProgramArguments.h"

#include <watcher/Arguments.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace watcher {

namespace {

// The kernel keeps the arguments it delivered, each ended by a NUL byte, in this file.
std::string ReadCommandLine() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

TStringList ProgramArguments() {
    const std::string commandLine = ReadCommandLine();
    TStringList arguments;
    for (std::size_t start = 0; start < commandLine.size();) {
        std::size_t end = commandLine.find('\0', start);
        if (end == std::string::npos)
            end = commandLine.size();
        arguments.emplace_back(commandLine, start, end - start);
        start = end + 1;
    }

    // Index 0 is the executable as the system knows it, not the word the program was started by.
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        if (arguments.empty())
            arguments.emplace_back();
        arguments.front() = executable.string();
    }

    return ArgumentEntries(arguments);
}

} // namespace watcher
