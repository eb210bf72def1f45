// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_map>

// The names of user IDs, looked up once each: a system has few users, and a lookup may ask a
// directory service.
class UserNames {
public:
    // The user's name, or nothing when the ID has none.
    const std::optional<std::string>& NameOf(uid_t Uid);

private:
    std::unordered_map<uid_t, std::optional<std::string>> names_;
};
