// SPDX-License-Identifier: MIT
#pragma once

#include <clocale>
#include <string>

// Characters are read in whatever LC_CTYPE is set; a test sets the one it needs for its run and
// puts the old one back.
class LocaleScope {
public:
    explicit LocaleScope(const char* Locale) : saved_(std::setlocale(LC_CTYPE, nullptr)) {
        ok_ = std::setlocale(LC_CTYPE, Locale) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};
