// SPDX-License-Identifier: MIT
#include "SecretNames.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace {

std::string_view Trimmed(std::string_view Line) {
    const std::size_t first = Line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return Line.substr(first, Line.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

std::string SecretNamesFile() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside =
            program.parent_path().parent_path() / "share" / "watch-line" / "secrets";
        if (std::filesystem::exists(beside, error))
            return beside.string();
    }
    return WATCH_LINE_SECRETS;
}

watcher::TStringList SecretNames() {
    const std::string file = SecretNamesFile();
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error(file + ": " + std::strerror(errno));
    watcher::TStringList names;
    for (std::string line; std::getline(in, line);) {
        const std::string_view name = Trimmed(line);
        if (!name.empty() && !name.starts_with('#'))
            names.emplace_back(name);
    }
    return names;
}
