// SPDX-License-Identifier: MIT
// Reading a head takes the bytes that are characters of their own from a table first; reading it a
// character at a time throughout is the plain way, and both must give the same head. And the head
// must hold what the matching rule relies on.
#include "ItemHead.h"

#include "LocaleScope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using watcher::HeadScratch;
using watcher::ItemHead;
using watcher::PreparedWatch;
using watcher::TStringList;

namespace {

// Every stretch as its length: the hash is the same exactly when the characters are.
struct Head {
    std::u32string upper;
    std::vector<std::size_t> ends;
    bool complete;
    std::vector<std::pair<std::uint64_t, std::size_t>> stretches;
    bool operator==(const Head&) const = default;
};

Head Copy(const ItemHead& Item) {
    Head head{std::u32string(Item.Upper()), {}, Item.Complete(), {}};
    for (std::size_t n = 0; n < Item.Upper().size(); ++n)
        head.ends.push_back(Item.End(n));
    for (const PreparedWatch::Key& key : Item.Stretches())
        head.stretches.emplace_back(key.hash, key.length);
    return head;
}

// Lists whose names begin alike, hold separators, are longer than the places tested, or hold
// characters whose codes share their lowest six bits with a separator's ('}' and '=', 'z' and ':')
// or with the mark of a byte that is no character of its own ('?', DEL).
const std::vector<TStringList> kLists = {
    {"Mode", "Order", "User", "Password", "Message", "Original", "from", "TO"},
    {"Src", "Dst", "Log"},
    {"a", "ab", "abc=d", "a:b"},
    {"x}y", "x?y", "x\x7fy", "zz:z"},
    {std::string(64, 'a') + "bcdef", std::string(70, 'B')},
    {"naïve", "Größe", "É", "\xC3", "\xE9t\xE9"},
    {"", "="},
};

// Texts made of the letters, separators and bytes that the lists use, alike from the same seed.
std::string MadeItem(std::uint32_t& State) {
    static const std::vector<std::string> pieces = {
        "a",    "A",    "b",    "B", "=",    ":",    "}",    "?",    "\x7f", "x",   "y", "z",
        "mode", "MODE", "Pass", "ï", "Ï",    "\xC3", "\xE9", "é",    "É",    "ß",   " ", "0",
        "d",    "D",    "src",  "g", "aaaa", "BB",   "TO",   "from", "\xff", "\x80"};
    State = State * 1664525u + 1013904223u;
    std::string item;
    for (std::uint32_t n = (State >> 24) % 12; n > 0; --n) {
        State = State * 1664525u + 1013904223u;
        item += pieces[(State >> 8) % pieces.size()];
    }
    return item;
}

std::vector<std::string> Items(const TStringList& Names) {
    std::vector<std::string> items;
    for (const std::string& name : Names) {
        for (const char* tail : {"", "=", "=x", ":y", "==", "=é", "q", "x=y"})
            items.push_back(name + tail);
        items.push_back(name.substr(0, name.size() / 2));
    }
    std::uint32_t state = 12345;
    for (int n = 0; n < 400; ++n)
        items.push_back(MadeItem(state));
    items.push_back(std::string(200, 'a') + "=1");
    return items;
}

class HeadReading : public testing::TestWithParam<const char*> {};

// A list prepared in the locale in force, with scratch buffers sized for it.
struct Prepared {
    explicit Prepared(const TStringList& Names) {
        watch.Prepare(Names, watcher::LocaleSeen().Now());
        scratch.SizeFor(watch);
    }
    PreparedWatch watch;
    HeadScratch scratch;
};

TEST_P(HeadReading, FromTheTableAsCharacterByCharacter) {
    const LocaleScope locale(GetParam());
    ASSERT_TRUE(locale.ok());
    for (const TStringList& names : kLists) {
        Prepared prepared(names);
        auto& [watch, scratch] = prepared;
        for (const std::string& item : Items(names)) {
            const Head fast = Copy(ItemHead(item, watch, scratch));
            const Head plain = Copy(ItemHead::Plain(item, watch, scratch));
            EXPECT_EQ(fast, plain) << "item [" << item << "], first name [" << names.front() << "]";
        }
    }
}

// An item that is a name with case ignored is read whole; one that is a name, a separator and a
// Reference, at least two characters past the name.
TEST_P(HeadReading, ReachesAsFarAsTheRuleLooks) {
    const LocaleScope locale(GetParam());
    ASSERT_TRUE(locale.ok());
    for (const TStringList& names : kLists) {
        Prepared prepared(names);
        auto& [watch, scratch] = prepared;
        for (const PreparedWatch::Name& name : watch.Names()) {
            const std::string text(name.text);
            for (const std::string& item : {text, text + "=x", text + ":yz"}) {
                const ItemHead head(item, watch, scratch);
                const std::u32string whole = watch.Locale().UpperText(item);
                if (item == name.text)
                    EXPECT_TRUE(head.Complete()) << "item [" << item << "]";
                else
                    EXPECT_GE(head.Upper().size(), name.upper.size() + 2)
                        << "item [" << item << "]";
                EXPECT_EQ(head.Upper(), std::u32string_view(whole).substr(0, head.Upper().size()))
                    << "item [" << item << "]";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, HeadReading, testing::Values("C", "C.UTF-8"));

} // namespace
