// SPDX-License-Identifier: MIT
#include <watcher/Engine.h>

#include "ItemClassifier.h"
#include "KeptCapacity.h"
#include "LinePrefilter.h"
#include "LineWords.h"
#include "MatchWatch.h"
#include "PreparedWatch.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace watcher {

// The lists as given, each made ready for matching, and the test that passes lines over; made
// once, in the locale in force then.
struct TWatchLists::Prepared {
    Prepared(TStringList Params, TStringList Switches)
        : params(std::move(Params)), switches(std::move(Switches)), paramWatch(params),
          switchWatch(switches), prefilter({&paramWatch, &switchWatch}) {}

    TStringList params;
    TStringList switches;
    PreparedWatch paramWatch;
    PreparedWatch switchWatch;
    LinePrefilter prefilter;
};

TWatchLists::TWatchLists() : TWatchLists({}, {}) {}

TWatchLists::TWatchLists(TStringList Params, TStringList Switches)
    : prepared_(std::make_shared<const Prepared>(std::move(Params), std::move(Switches))) {}

TWatchLists::~TWatchLists() = default;
TWatchLists::TWatchLists(const TWatchLists&) = default;
TWatchLists& TWatchLists::operator=(const TWatchLists&) = default;
TWatchLists::TWatchLists(TWatchLists&&) noexcept = default;
TWatchLists& TWatchLists::operator=(TWatchLists&&) noexcept = default;

const TStringList& TWatchLists::Params() const {
    return prepared_->params;
}

const TStringList& TWatchLists::Switches() const {
    return prepared_->switches;
}

namespace {

// A found item as a view of the line, or of the evaluator's copy of the groups joined in it.
struct Item {
    std::string_view text;
    std::size_t firstEntry;
    std::size_t lastEntry;
    std::size_t begin;
    std::size_t end;
};

// Empties `Buffer`, first giving its room back when it is far roomier than `Needed`.
template <typename Buffer> void Refill(Buffer& Scratch, std::size_t Needed) {
    if (TooRoomy(Scratch.capacity(), Needed))
        Buffer().swap(Scratch);
    Scratch.clear();
}

} // namespace

// What each evaluation writes over: the entries and items of the line, the groups joined from
// its entries, and the head of the item being matched.
struct TWatchEvaluator::Scratch {
    std::vector<std::string_view> entries;
    std::vector<Item> params;
    std::vector<Item> switches;
    // The group being joined, and the texts of those joined so far, one after another: room for
    // the whole line is made before the first, since a line's groups together are never longer
    // than the line, so that no view of an earlier one moves.
    std::string group;
    std::string groups;
    WalkScratch walk;
    bool passedOver = false;

    // A line of `Size` bytes has fewer entries and items than bytes, and groups no longer.
    void Start(std::size_t Size) {
        Refill(entries, Size);
        Refill(params, Size);
        Refill(switches, Size);
        Refill(groups, Size);
    }

    std::string_view Keep(std::string_view Joined, std::size_t LineSize) {
        if (groups.capacity() < LineSize)
            groups.reserve(LineSize);
        const std::size_t at = groups.size();
        groups += Joined;
        return std::string_view(groups).substr(at);
    }
};

TWatchEvaluator::TWatchEvaluator(TWatchLists Lists)
    : lists_(std::move(Lists)), scratch_(std::make_unique<Scratch>()) {}

TWatchEvaluator::~TWatchEvaluator() = default;
TWatchEvaluator::TWatchEvaluator(TWatchEvaluator&&) noexcept = default;
TWatchEvaluator& TWatchEvaluator::operator=(TWatchEvaluator&&) noexcept = default;

const TWatchLists& TWatchEvaluator::Lists() const {
    return lists_;
}

bool TWatchEvaluator::PassedOver() const {
    return scratch_->passedOver;
}

const std::vector<std::string_view>& TWatchEvaluator::Entries() const {
    return scratch_->entries;
}

namespace {

// The matches of `Items` against `Watch`, each handed to the sink as a view.
bool MatchKind(TWatchKind Kind, const std::vector<Item>& Items, const PreparedWatch& Watch,
               WalkScratch& Walk, TMatchSink Sink, void* Context) {
    if (Watch.Names().empty())
        return true;
    const std::vector<PreparedWatch::Name>& names = Watch.Names();
    return MatchItems(
        Items.size(), [&Items](std::size_t i) { return Items[i].text; }, Watch, Walk,
        [&](std::size_t i, std::uint32_t n, const MatchOutcome& Outcome) {
            const Item& item = Items[i];
            const TMatch match{Kind,
                               n,
                               names[n].text,
                               Outcome.caseMatch,
                               Outcome.reference,
                               item.firstEntry,
                               item.lastEntry,
                               item.begin,
                               item.end};
            return Sink(Context, match);
        });
}

} // namespace

bool TWatchEvaluator::Evaluate(std::string_view Line, TMatchSink Sink, void* Context,
                               TScope Scope) {
    const TWatchLists::Prepared& lists = *lists_.prepared_;
    Scratch& s = *scratch_;
    s.Start(Line.size());
    s.passedOver = Scope == TScope::MatchesOnly && !lists.prefilter.MayMatch(Line);
    if (s.passedOver)
        return true;

    const auto found = [&](bool IsSwitch, std::string_view Text, std::size_t,
                           const ItemSource& Source) {
        // Only a group joined from several entries is not a view of the line.
        if (Source.lastEntry != Source.firstEntry)
            Text = s.Keep(Text, Line.size());
        (IsSwitch ? s.switches : s.params)
            .push_back({Text, Source.firstEntry, Source.lastEntry,
                        static_cast<std::size_t>(Source.from - Line.data()),
                        static_cast<std::size_t>(Source.to - Line.data())});
    };
    ItemClassifier classifier(found, s.group);
    std::size_t index = 0;
    const bool keepEntries = Scope == TScope::Entries;
    ForEachWord(Line, [&](std::string_view Word, std::size_t Readable) {
        if (keepEntries)
            s.entries.push_back(Word);
        if (index != 0)
            classifier.Entry(Word, index, Readable);
        ++index;
    });
    return MatchKind(TWatchKind::Param, s.params, lists.paramWatch, s.walk, Sink, Context) &&
           MatchKind(TWatchKind::Switch, s.switches, lists.switchWatch, s.walk, Sink, Context);
}

} // namespace watcher
