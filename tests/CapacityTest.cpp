// SPDX-License-Identifier: MIT
// What a walk keeps from one evaluation to the next follows the watch lists it matches: one huge
// name must not keep its room once the lists are short again.
#include "MatchWatch.h"

#include "EventLog.h"

#include <gtest/gtest.h>

#include <string>

using watcher::PreparedWatch;
using watcher::TStringList;
using watcher::WalkScratch;

namespace {

// About twice what the short lists need, above a small floor.
constexpr std::size_t kSmall = 512;

void Walk(const TStringList& Found, const TStringList& Watch, WalkScratch& Scratch, EventLog& Log) {
    PreparedWatch prepared;
    prepared.Prepare(Watch, watcher::LocaleSeen().Now());
    watcher::MatchWatch(nullptr, Found, prepared, Scratch, Log.Handler('P'));
}

TEST(Capacity, OfAHeadFollowsTheLongestName) {
    const std::string huge(5'000'000, 'n');
    WalkScratch scratch;
    EventLog log;
    Walk({huge + "=1"}, {huge}, scratch, log);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_GE(scratch.head.ends.capacity(), huge.size());

    Walk({"Mode=2"}, {"Mode"}, scratch, log);
    EXPECT_EQ(log.events.back(), (Event{'P', true, "Mode", "2"}));
    EXPECT_LE(scratch.head.upper.capacity(), kSmall);
    EXPECT_LE(scratch.head.ends.capacity(), kSmall);
    EXPECT_LE(scratch.head.stretches.capacity(), kSmall);
}

TEST(Capacity, OfTheCandidatesFollowsTheNumberOfNames) {
    // Names that one item matches through two of its stretches are merged into one list.
    TStringList many(50'000, "a");
    many.insert(many.end(), 50'000, "a=b");
    WalkScratch scratch;
    EventLog log;
    Walk({"a=b=c"}, many, scratch, log);
    ASSERT_EQ(log.events.size(), 100'000u);
    EXPECT_GE(scratch.candidates.capacity(), 100'000u);

    Walk({"a=b=c"}, {"a", "a=b"}, scratch, log);
    EXPECT_EQ(log.events.size(), 100'002u);
    EXPECT_LE(scratch.candidates.capacity(), kSmall);
}

// Lists that stay alike keep their room: giving it back and taking it again on every evaluation
// would cost more than it saves.
TEST(Capacity, IsKeptWhileTheListsStayAlike) {
    WalkScratch scratch;
    EventLog log;
    Walk({"Password=1"}, {"Password", "Src"}, scratch, log);
    const char32_t* const upper = scratch.head.upper.data();
    Walk({"Src=1"}, {"Src"}, scratch, log);
    EXPECT_EQ(scratch.head.upper.data(), upper);
    EXPECT_EQ(log.events.size(), 2u);
}

} // namespace
