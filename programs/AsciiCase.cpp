// SPDX-License-Identifier: MIT
#include "AsciiCase.h"

#include <algorithm>

namespace {

char UpperLetter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool SameIgnoringAsciiCase(std::string_view A, std::string_view B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(),
                      [](char a, char b) { return UpperLetter(a) == UpperLetter(b); });
}

std::size_t AsciiCaseHash::operator()(std::string_view Name) const {
    // FNV-1a over the upper-cased bytes: names are short, and no copy of them is made.
    std::size_t hash = 14695981039346656037u;
    for (const char c : Name) {
        hash ^= static_cast<unsigned char>(UpperLetter(c));
        hash *= 1099511628211u;
    }
    return hash;
}
