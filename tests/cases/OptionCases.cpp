// SPDX-License-Identifier: MIT
#include "RuleCases.h"

namespace rule_cases {

namespace {

constexpr std::size_t kNone = kNoValueEntry;

// Found with exact case, and with case ignored.
FoundOption Exact(std::size_t Name, std::size_t Entry, std::size_t ValueEntry,
                  const std::string& Value) {
    return {Name, true, Entry, ValueEntry, Value};
}
FoundOption Ignoring(std::size_t Name, std::size_t Entry, std::size_t ValueEntry,
                     const std::string& Value) {
    return {Name, false, Entry, ValueEntry, Value};
}

const std::string k300(300, 'x');

} // namespace

std::vector<OptionCase> OptionCases() {
    return {
        // The long forms.
        {"LongAlone", {"verbose"}, {"prog", "--verbose"}, {Exact(0, 1, kNone, "")}},
        {"LongWithEquals",
         {"password"},
         {"mysql", "--password=Hunter2"},
         {Exact(0, 1, 1, "Hunter2")}},
        {"LongWithTheNextEntry",
         {"password"},
         {"docker", "login", "--password", "X", "y"},
         {Exact(0, 2, 3, "X")}},
        {"LongBeforeAnOptionHasNoValue",
         {"name"},
         {"p", "--name", "-x", "--name", "-", "--name", "--other"},
         {Exact(0, 1, kNone, ""), Exact(0, 3, kNone, ""), Exact(0, 5, kNone, "")}},
        {"LongWithEqualsAndNothingAfter", {"name"}, {"p", "--name="}, {Exact(0, 1, 1, "")}},
        {"LongBeforeAnEmptyEntry", {"name"}, {"p", "--name", ""}, {Exact(0, 1, 2, "")}},
        {"LongValueIsAllAfterTheFirstEquals",
         {"name"},
         {"p", "--name=a=b:c", "--name==", "--name", "=x"},
         {Exact(0, 1, 1, "a=b:c"), Exact(0, 2, 2, "="), Exact(0, 3, 4, "=x")}},
        {"LongValueIsWhole", {"k"}, {"p", "--k=" + k300}, {Exact(0, 1, 1, k300)}},
        {"ColonIsNoSeparator", {"name"}, {"p", "--name:v"}, {}},
        {"LongOfOneLetter",
         {"p"},
         {"x", "--p", "v", "--p=w"},
         {Exact(0, 1, 2, "v"), Exact(0, 3, 3, "w")}},
        {"ThreeDashesAreALongOptionWhoseNameBeginsWithADash",
         {"name", "-name"},
         {"x", "---name", "---name=1"},
         {Exact(1, 1, kNone, ""), Exact(1, 2, 2, "1")}},
        {"NameHoldingEqualsIsNoLongOption",
         {"a=b", "="},
         {"x", "--a=b", "-=v"},
         {Exact(1, 2, 2, "v")}},
        // The short forms.
        {"ShortWithItsValueAttached",
         {"p"},
         {"sshpass", "-pHunter4", "ssh"},
         {Exact(0, 1, 1, "Hunter4")}},
        {"ShortWithTheNextEntry",
         {"p"},
         {"sshpass", "-p", "Hunter4", "ssh"},
         {Exact(0, 1, 2, "Hunter4")}},
        {"ShortBeforeAnOptionHasNoValue",
         {"p"},
         {"x", "-p", "-x", "-p", "--"},
         {Exact(0, 1, kNone, ""), Exact(0, 3, kNone, "")}},
        {"ShortAtTheEnd", {"p"}, {"x", "-p"}, {Exact(0, 1, kNone, "")}},
        {"ShortValueMayBeginWithADash",
         {"p"},
         {"x", "-p-x", "-p--"},
         {Exact(0, 1, 1, "-x"), Exact(0, 2, 2, "--")}},
        {"GroupedShortOptionsAreNotLookedInto",
         {"p", "v"},
         {"x", "-vp", "w"},
         {Exact(1, 1, 1, "p")}},
        {"LongerNameWithOneDashIsNoOption", {"name"}, {"x", "-name", "-name=v", "-n"}, {}},
        {"DashAloneIsNoOption", {"p", "-"}, {"x", "-", "p"}, {}},
        // What is no option.
        {"DoubleDashEndsTheOptions",
         {"name", "p"},
         {"x", "--name", "--", "--name=1", "-p", "--"},
         {Exact(0, 1, kNone, "")}},
        {"DoubleDashAsAValueEndsNothing",
         {"name"},
         {"x", "--name=--", "--name"},
         {Exact(0, 1, 1, "--"), Exact(0, 2, kNone, "")}},
        {"ProgramIsNeverAnOption", {"name"}, {"--name", "v"}, {}},
        {"QuotedEntryIsNoOption", {"name"}, {"x", "\"--name=1\"", " --name"}, {}},
        {"NothingButTheProgram", {"name"}, {"x"}, {}},
        {"NoEntriesAtAll", {"name"}, {}, {}},
        // The watched names.
        {"EmptyNameNeverMatches", {"", "x"}, {"p", "--=v", "-=", "--", "--x="}, {}},
        {"EmptyNameBesideOthers", {"", "x"}, {"p", "--=v", "--x="}, {Exact(1, 2, 2, "")}},
        {"RepeatedNamesEachMatch",
         {"user", "User", "user"},
         {"curl", "--user", "me:pw"},
         {Exact(0, 1, 2, "me:pw"), Ignoring(1, 1, 2, "me:pw"), Exact(2, 1, 2, "me:pw")}},
        {"EntriesInOrderAndNamesInListOrder",
         {"Mode", "p", "mode", "MODE"},
         {"x", "-p1", "--mode=1", "-P"},
         {Exact(1, 1, 1, "1"), Ignoring(0, 2, 2, "1"), Exact(2, 2, 2, "1"), Ignoring(3, 2, 2, "1"),
          Ignoring(1, 3, kNone, "")}},
        {"NoEventWithoutANameThatMatches", {"user"}, {"x", "--username=u", "--use", "-u"}, {}},
        // Case, in the locale's characters.
        {"LongWithCaseIgnored",
         {"password"},
         {"x", "--PASSWORD=a", "--Password", "b"},
         {Ignoring(0, 1, 1, "a"), Ignoring(0, 2, 3, "b")}},
        {"ShortWithCaseIgnored", {"p"}, {"x", "-Pq"}, {Ignoring(0, 1, 1, "q")}},
        {"NonAsciiLongWithCaseIgnored",
         {"pässwort"},
         {"x", "--PÄSSWORT=ü", "--pässwort", "ö"},
         {Ignoring(0, 1, 1, "ü"), Exact(0, 2, 3, "ö")},
         "C.UTF-8"},
        {"NonAsciiIsNotFoldedInTheCLocale",
         {"pässwort"},
         {"x", "--PÄSSWORT=ü", "--pässwort", "ö"},
         {Exact(0, 2, 3, "ö")}},
        {"UpperCaseOfADotlessI", {"ıd"}, {"x", "--ID=5"}, {Ignoring(0, 1, 1, "5")}, "C.UTF-8"},
        {"ShortOfOneCharacterOfTwoBytes",
         {"é"},
         {"x", "-Éclair", "-é", "v"},
         {Ignoring(0, 1, 1, "clair"), Exact(0, 2, 3, "v")},
         "C.UTF-8"},
        {"ShortIsOneByteInTheCLocale",
         {"é", "\xC3"},
         {"x", "-é", "-É"},
         {Exact(1, 1, 1, "\xA9"), Exact(1, 2, 2, "\x89")}},
        {"ByteThatDoesNotDecodeIsALetterOfItsOwn",
         {"\xC3"},
         {"x", "-\xC3x", "-\xC3\xA9"},
         {Exact(0, 1, 1, "x")},
         "C.UTF-8"},
    };
}

} // namespace rule_cases
