// SPDX-License-Identifier: MIT
#include "sources/Containers.h"

#include <algorithm>

namespace {

constexpr std::size_t kIdLength = 64;

bool IsHexDigit(char Character) {
    return (Character >= '0' && Character <= '9') || (Character >= 'a' && Character <= 'f') ||
           (Character >= 'A' && Character <= 'F');
}

bool IsBound(char Character) {
    return Character == '-' || Character == '.' || Character == ':';
}

// The ID in one name of the path, if it holds one.
std::optional<std::string> IdInName(std::string_view Name) {
    for (std::size_t start = 0; start < Name.size();) {
        if (!IsHexDigit(Name[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < Name.size() && IsHexDigit(Name[end]))
            ++end;
        const bool bounded =
            (start == 0 || IsBound(Name[start - 1])) && (end == Name.size() || IsBound(Name[end]));
        if (bounded && end - start == kIdLength) {
            std::string id(Name.substr(start, kIdLength));
            std::transform(id.begin(), id.end(), id.begin(), [](char C) {
                return C >= 'A' && C <= 'F' ? static_cast<char>(C - 'A' + 'a') : C;
            });
            return id;
        }
        start = end;
    }
    return {};
}

} // namespace

std::optional<std::string> ContainerId(std::string_view Path) {
    while (!Path.empty()) {
        const std::size_t slash = Path.rfind('/');
        const std::string_view name =
            slash == std::string_view::npos ? Path : Path.substr(slash + 1);
        if (std::optional<std::string> id = IdInName(name))
            return id;
        Path = Path.substr(0, slash == std::string_view::npos ? 0 : slash);
    }
    return {};
}
