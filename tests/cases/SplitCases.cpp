// SPDX-License-Identifier: MIT
#include "RuleCases.h"

namespace rule_cases {

namespace {

using namespace std::string_literals;

// A short word may be copied as a piece of 15 bytes, as far as the line goes on: words of 14, 15
// and 16 bytes, bare and quoted, each followed by a tab, a blank, a quote or the line's end, both
// at the line's end and far from it.
void AddWordsNearThePiecesSize(std::vector<SplitCase>& Cases) {
    // Far from the line's end, the same line goes on with these words.
    const auto goOn = [](SplitCase Case) {
        Case.line += "and more words after it";
        for (const char* entry : {"and", "more", "words", "after", "it"})
            Case.entries.emplace_back(entry);
        return Case;
    };
    for (const std::size_t size : {14u, 15u, 16u}) {
        const std::string word = "abcdefghijklmnop"s.substr(0, size);
        for (const std::string& written : {word, '"' + word + '"'}) {
            const std::string line = "p " + written;
            Cases.push_back({line, {"p", word}});
            for (const char separator : {'\t', ' '}) {
                const SplitCase separated{line + separator, {"p", word}};
                Cases.push_back(separated);
                Cases.push_back(goOn(separated));
            }
        }
        // a quote after a word opens a stretch that the word goes on through, or drops it
        const std::string quoteOpened = "p " + word + '"';
        Cases.push_back({quoteOpened, {"p"}});
        Cases.push_back(goOn({quoteOpened + " \" ", {"p", word + "\" \""}}));
    }
}

} // namespace

std::vector<SplitCase> SplitCases() {
    std::vector<SplitCase> cases{
        // a quoted group is one entry without its quotes; a run of blanks separates once
        {R"(Second.EXE LST SRC Mode=Quest DO IT ALL "DO IT ALL"  Password=Pravo)",
         {"Second.EXE", "LST", "SRC", "Mode=Quest", "DO", "IT", "ALL", "DO IT ALL",
          "Password=Pravo"}},
        // a tab separates like a blank, and a run of both separates once
        {"a\tb \t \tc", {"a", "b", "c"}},
        {"a\tb \t\t c", {"a", "b", "c"}},
        {" \t a b\t ", {"a", "b"}},
        {" \t a b \t", {"a", "b"}},
        {"", {}},
        {" \t  \t", {}},
        {" \t \t", {}},
        // a quoted stretch inside a word keeps its quotes and its blanks
        {R"(p x="a b"c q)", {"p", R"(x="a b"c)", "q"}},
        {R"(p x="a b"c)", {"p", R"(x="a b"c)"}},
        // a word that begins with a quote loses it, and its last character only if that closes
        {R"(p "ab"cd)", {"p", R"(ab"cd)"}},
        {R"(p "a b" "")", {"p", "a b", ""}},
        {R"(p "" q)", {"p", "", "q"}},
        {R"(p ""q"")", {"p", R"("q")"}},
        {R"(p ""q)", {"p", R"("q)"}},
        // an unmatched quote drops its word and everything after it
        {R"(p a b"c d e)", {"p", "a"}},
        {R"(p a b"c d)", {"p", "a"}},
        {R"(p a "b c d)", {"p", "a"}},
        {R"(p a "b c)", {"p", "a"}},
        {"p\"", {}},
        // only blank and tab separate; other control characters and NUL are text
        {"p a\rb\nc\vd\fe", {"p", "a\rb\nc\vd\fe"}},
        {"p\ra\nb\0c"s, {"p\ra\nb\0c"s}},
        {"p a\0b \0"s, {"p", "a\0b"s, "\0"s}},
        // the last word closes at the end of the line even without a trailing blank
        {"p last", {"p", "last"}},
    };
    AddWordsNearThePiecesSize(cases);
    return cases;
}

} // namespace rule_cases
