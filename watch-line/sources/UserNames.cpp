// SPDX-License-Identifier: MIT
#include "sources/UserNames.h"

#include <cerrno>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace {

std::optional<std::string> LookUp(uid_t Uid) {
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = getpwuid_r(Uid, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr)
            return {};
        return std::string(found->pw_name);
    }
}

} // namespace

const std::optional<std::string>& UserNames::NameOf(uid_t Uid) {
    auto at = names_.find(Uid);
    if (at == names_.end())
        at = names_.emplace(Uid, LookUp(Uid)).first;
    return at->second;
}
