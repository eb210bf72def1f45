// SPDX-License-Identifier: MIT
#include "MatchOnce.h"

#include "EventLog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// The component follows whatever LC_CTYPE its host has set; each test sets one and puts it back.
class InLocale : public testing::Test {
protected:
    void Use(const char* locale) { ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale; }
    void TearDown() override { std::setlocale(LC_CTYPE, saved.c_str()); }

    std::vector<Event> Match(const std::string& item, const std::string& name) {
        EventLog log;
        MatchOnce({item}, {name}, log.Handler('P'));
        return log.events;
    }

    std::string saved = std::setlocale(LC_CTYPE, nullptr);
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST_F(InLocale, Utf8IgnoresCaseOfEveryLetter) {
    Use("C.UTF-8");
    EXPECT_EQ(Match("É", "é"), (std::vector<Event>{{'P', false, "é", ""}}));
    EXPECT_EQ(Match("ÄRGER=Σ", "ärger"), (std::vector<Event>{{'P', false, "ärger", "Σ"}}));
    EXPECT_EQ(Match("straße:x", "STRAßE"), (std::vector<Event>{{'P', false, "STRAßE", "x"}}));
    // dotless i upper-cases to a one-byte I: the head is counted in characters, not bytes
    EXPECT_EQ(Match("ID=5", "ıd"), (std::vector<Event>{{'P', false, "ıd", "5"}}));
    EXPECT_EQ(Match("ıd=5", "ID"), (std::vector<Event>{{'P', false, "ID", "5"}}));
    EXPECT_TRUE(Match("ıd=", "ID").empty()); // too short in characters
}

TEST_F(InLocale, Utf8CutsTheReferenceAtWholeCharacters) {
    Use("C.UTF-8");
    EXPECT_EQ(Match("Mode=" + Repeat("é", 300), "Mode"),
              (std::vector<Event>{{'P', true, "Mode", Repeat("é", 255)}}));
    const std::string mixed = Repeat("a€", 200); // 1 and 3 bytes
    EXPECT_EQ(Match("Mode:" + mixed, "Mode"),
              (std::vector<Event>{{'P', true, "Mode", Repeat("a€", 127) + "a"}}));
}

TEST_F(InLocale, UndecodableBytesStandForThemselves) {
    Use("C.UTF-8");
    EXPECT_EQ(Match("Mode=" + std::string(300, '\xff'), "mode"),
              (std::vector<Event>{{'P', false, "mode", std::string(255, '\xff')}}));
    EXPECT_TRUE(Match("\xC3\xA9", "\xE9").empty()); // é is not the Latin-1 byte for é
    // nor is a lone byte that holds the code of É, é's upper case
    EXPECT_TRUE(Match("\xC9", "é").empty());
    EXPECT_TRUE(Match("\xC9=x", "É").empty());
    EXPECT_EQ(Match("\xE9", "\xE9"), (std::vector<Event>{{'P', true, "\xE9", ""}}));
    // a lead byte without its continuation is one character, then the separator follows
    EXPECT_EQ(Match("A\xC3=\xE2\x82", "a\xC3"),
              (std::vector<Event>{{'P', false, "a\xC3", "\xE2\x82"}}));
}

TEST_F(InLocale, PlainCLocaleComparesOtherBytesExactly) {
    Use("C");
    EXPECT_TRUE(Match("É", "é").empty());
    EXPECT_EQ(Match("MODE=x", "mode"), (std::vector<Event>{{'P', false, "mode", "x"}}));
    EXPECT_EQ(Match("Mode=" + Repeat("é", 300), "Mode"),
              (std::vector<Event>{{'P', true, "Mode", Repeat("é", 255).substr(0, 255)}}));
}

} // namespace
