// SPDX-License-Identifier: MIT
#pragma once

// What programs do to their own arguments once `main` runs, for the tests to see what the component
// reads afterwards: `strtok` cuts each at its first `=` in place, `scrub` overwrites each as a
// password is wiped once read, and `shorten` takes out those that begin with `-tool`, moving the
// rest down and ending the list with a null, as a toolkit does with its own options. Any other
// deed leaves them alone.

#include <cstring>
#include <string_view>

inline void DoToArguments(std::string_view Deed, int Count, char** Arguments) {
    int kept = 0;
    for (int i = 0; i < Count; ++i) {
        if (Deed == "strtok")
            std::strtok(Arguments[i], "=");
        else if (Deed == "scrub")
            std::memset(Arguments[i], 'x', std::strlen(Arguments[i]));
        else if (Deed == "shorten" && std::string_view(Arguments[i]).starts_with("-tool"))
            continue;
        Arguments[kept++] = Arguments[i];
    }
    // The entries after the null keep what they held, as a toolkit leaves them.
    if (kept < Count)
        Arguments[kept] = nullptr;
}
