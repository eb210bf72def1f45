// SPDX-License-Identifier: MIT
#include <watcher/OptionWatch.h>

#include "LocaleScope.h"
#include "LocaleUpper.h"
#include "OptionRule.h"
#include "cases/CaseInItsLocale.h"
#include "cases/RuleCases.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using watcher::OptionMatch;
using watcher::TStringList;

namespace {

using rule_cases::OptionCase;

static_assert(watcher::kNoValue == kNoValueEntry);

// Records what the rule reports, and checks that each value is the view into its entry that the
// header promises.
struct OptionLog {
    explicit OptionLog(const TStringList& Entries) : entries(Entries) {}

    const TStringList& entries;
    std::vector<FoundOption> found;
    bool valueOutsideItsEntry = false;

    watcher::OptionEvent Handler() {
        return [this](const OptionMatch& M) {
            found.push_back({M.name, M.caseMatch, M.entry, M.valueEntry, std::string(M.value)});
            if (M.valueEntry != watcher::kNoValue) {
                const std::string_view entry = entries.at(M.valueEntry);
                valueOutsideItsEntry =
                    valueOutsideItsEntry || M.value.data() < entry.data() ||
                    M.value.data() + M.value.size() != entry.data() + entry.size();
            }
        };
    }
};

class OptionRules : public CaseInItsLocale<OptionCase> {};

TEST_P(OptionRules, FindTheirOptions) {
    const OptionCase& c = GetParam();
    OptionLog log(c.entries);
    watcher::MatchOptions(c.entries, c.watched, log.Handler());
    EXPECT_EQ(log.found, c.found);
    EXPECT_FALSE(log.valueOutsideItsEntry);
}

// An evaluation that holds views of its entries, not strings, walks them with the same rule.
TEST_P(OptionRules, FindTheirOptionsInViewsOfTheEntries) {
    const OptionCase& c = GetParam();
    const std::vector<std::string_view> views(c.entries.begin(), c.entries.end());
    const watcher::LocaleUpper locale;
    const watcher::OptionNames names(c.watched, locale);
    OptionLog log(c.entries);
    watcher::MatchOptionEntries(views, names, log.Handler());
    EXPECT_EQ(log.found, c.found);
    EXPECT_FALSE(log.valueOutsideItsEntry);
}

INSTANTIATE_TEST_SUITE_P(GnuOptions, OptionRules, testing::ValuesIn(rule_cases::OptionCases()),
                         rule_cases::ByName());

// Each call reads the locale in force as it starts, whether set for the process or for the thread,
// however often the one before it was used.
TEST(OptionRule, FollowsTheLocaleOfEachCall) {
    const TStringList entries{"x", "--ÄRGER=1"};
    const TStringList names{"ärger"};
    const auto found = [&] {
        OptionLog log(entries);
        watcher::MatchOptions(entries, names, log.Handler());
        return log.found.size();
    };
    const std::size_t utf8 = [&] {
        const LocaleScope scope("C.UTF-8");
        EXPECT_TRUE(scope.ok());
        return found() + found();
    }();
    const std::size_t plain = [&] {
        const LocaleScope scope("C");
        return found();
    }();
    const locale_t thread = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(thread, locale_t{});
    const locale_t before = uselocale(thread);
    const std::size_t forTheThread = found();
    uselocale(before);
    freelocale(thread);
    EXPECT_EQ(utf8, 2u);
    EXPECT_EQ(plain, 0u);
    EXPECT_EQ(forTheThread, 1u);
}

TEST(OptionRule, ErrorFromTheEventEndsTheWalk) {
    const TStringList entries{"x", "--a", "--a"};
    int events = 0;
    EXPECT_THROW(watcher::MatchOptions(entries, {"a"},
                                       [&events](const OptionMatch&) {
                                           ++events;
                                           throw std::runtime_error("event failed");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(events, 1);
}

} // namespace
