// SPDX-License-Identifier: MIT
#include "Utf8Characters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <langinfo.h>

namespace {

struct CodesetCase {
    const char* codeset;
    bool utf8;
};

void PrintTo(const CodesetCase& c, std::ostream* os) {
    *os << "[" << c.codeset << "]";
}

class CodesetNames : public testing::TestWithParam<CodesetCase> {};

TEST_P(CodesetNames, SayWhetherTheyAreUtf8) {
    EXPECT_EQ(NamesUtf8(GetParam().codeset), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, CodesetNames,
                         testing::Values(CodesetCase{"UTF-8", true}, CodesetCase{"utf-8", true},
                                         CodesetCase{"UTF8", true}, CodesetCase{"utf8", true},
                                         CodesetCase{"ANSI_X3.4-1968", false},
                                         CodesetCase{"ISO-8859-1", false},
                                         CodesetCase{"UTF-16", false}, CodesetCase{"", false}));

// The user's locale as the environment gives it, set for one test; the environment and the
// process's locale are put back after it.
class UserLocale : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::setlocale(LC_ALL, locale_.c_str());
    }
    static void Use(const char* Locale) { setenv("LC_ALL", Locale, 1); }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string locale_ = std::setlocale(LC_ALL, nullptr);
};

TEST_F(UserLocale, WithOtherCharactersGetsUtf8CharactersAndKeepsTheRest) {
    Use("C");
    UseUtf8Characters();
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), "C");
}

TEST_F(UserLocale, WithUtf8CharactersIsTakenWhole) {
    if (!std::setlocale(LC_ALL, "C.utf8"))
        GTEST_SKIP() << "no locale C.utf8 on this machine";
    std::setlocale(LC_ALL, "C");
    // spelled otherwise than the fallback, so that a locale put in its place would show
    Use("C.utf8");
    UseUtf8Characters();
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.utf8");
    EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), "C.utf8");
}

TEST_F(UserLocale, NotSetIsThePlainLocaleWithUtf8Characters) {
    UseUtf8Characters();
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), "C");
}

} // namespace
