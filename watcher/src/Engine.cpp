// SPDX-License-Identifier: MIT
#include <watcher/Engine.h>

#include "ItemClassifier.h"
#include "KeptCapacity.h"
#include "LinePrefilter.h"
#include "LineWords.h"
#include "MatchWatch.h"
#include "OptionRule.h"
#include "PreparedWatch.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace watcher {

// The lists as given, each made ready for matching, and the test that passes lines over; made
// once, in the locale in force then. The option names are prepared as a watch list too, for the
// upper case of their first characters and the locale they are read in.
struct TWatchLists::Prepared {
    Prepared(TStringList Params, TStringList Switches, TStringList Options)
        : params(std::move(Params)), switches(std::move(Switches)), options(std::move(Options)),
          paramWatch(params), switchWatch(switches), optionWatch(options),
          optionNames(options, optionWatch.Locale()),
          prefilter({&paramWatch, &switchWatch}, optionWatch) {}

    TStringList params;
    TStringList switches;
    TStringList options;
    PreparedWatch paramWatch;
    PreparedWatch switchWatch;
    PreparedWatch optionWatch;
    OptionNames optionNames;
    LinePrefilter prefilter;
};

TWatchLists::TWatchLists() : TWatchLists({}, {}) {}

TWatchLists::TWatchLists(TStringList Params, TStringList Switches, TStringList Options)
    : prepared_(std::make_shared<const Prepared>(std::move(Params), std::move(Switches),
                                                 std::move(Options))) {}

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

const TStringList& TWatchLists::Options() const {
    return prepared_->options;
}

std::size_t TWatchLists::FindPossibleMatch(std::string_view Text) const {
    return prepared_->prefilter.Find(Text);
}

namespace {

// Where a matched item lies: among the entries, and in the line.
struct Place {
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

template <typename Buffer> void AtLeast(Buffer& Scratch, std::size_t Room) {
    if (Scratch.capacity() < Room)
        Scratch.reserve(Room);
}

} // namespace

// What each evaluation writes over: the entries of the line, the switches that may match (their
// matches come after every parameter's), the groups joined from its entries, and the head of the
// item being matched, one for each list, each sized for its list's names.
struct TWatchEvaluator::Scratch {
    std::vector<std::string_view> entries;
    std::vector<std::string_view> foundParams;
    std::vector<std::string_view> foundSwitches;
    // A switch of one entry views the line, so its place follows from its text; a group joined
    // from several views the evaluator's copy, and its place is kept apart, in the switches' order.
    std::vector<FoundItem> switches;
    std::vector<std::pair<std::size_t, std::size_t>> joinedPlaces;
    // The group being joined, and the texts of those joined so far, one after another: room for
    // the whole line is made before the first, since a line's groups together are never longer
    // than the line, so that no view of an earlier one moves.
    std::string group;
    std::string groups;
    WalkScratch params;
    WalkScratch switchWalk;
    // The entries that make items on their own, sorted a batch at a time, and those of them that
    // may match, and their looks among the short names; kept here, since making them anew would
    // weigh on a short line.
    struct Batch {
        std::array<std::pair<std::string_view, std::size_t>, 64> alone;
        std::array<FoundItem, 64> paramsMay;
        std::array<FoundItem, 64> switchesMay;
        LookedBatch looked;
    } batch;
    bool passedOver = false;

    // A line of `Size` bytes has fewer entries and items than bytes, and groups no longer.
    void Start(std::size_t Size) {
        Refill(entries, Size);
        Refill(foundParams, Size);
        Refill(foundSwitches, Size);
        Refill(switches, Size);
        joinedPlaces.clear();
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

// The lists never change, so the walks' buffers are sized for them once.
TWatchEvaluator::TWatchEvaluator(TWatchLists Lists)
    : lists_(std::move(Lists)), scratch_(std::make_unique<Scratch>()) {
    scratch_->params.SizeFor(lists_.prepared_->paramWatch);
    scratch_->switchWalk.SizeFor(lists_.prepared_->switchWatch);
}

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

const std::vector<std::string_view>& TWatchEvaluator::FoundParams() const {
    return scratch_->foundParams;
}

const std::vector<std::string_view>& TWatchEvaluator::FoundSwitches() const {
    return scratch_->foundSwitches;
}

namespace {

// A match of the item at `At` against name `Name` of `Watch`, as the sink sees it.
TMatch MatchOf(TWatchKind Kind, const Place& At, const PreparedWatch& Watch, std::uint32_t Name,
               const MatchOutcome& Outcome) {
    return {Kind,
            Name,
            Watch.Names()[Name].text,
            Outcome.caseMatch,
            Outcome.reference,
            At.firstEntry,
            At.lastEntry,
            At.begin,
            At.end};
}

} // namespace

// One pass over the line's words splits them and sorts them into items. The parameters that may
// match are matched a batch at a time, as soon as their batch is full; the switches that may
// match wait for the parameters' end, since their matches come after. An item whose first bytes
// rule out every name is not kept at all.
bool TWatchEvaluator::Evaluate(std::string_view Line, TMatchSink Sink, void* Context,
                               TScope Scope) {
    const TWatchLists::Prepared& lists = *lists_.prepared_;
    const PreparedWatch& params = lists.paramWatch;
    const PreparedWatch& switches = lists.switchWatch;
    Scratch& s = *scratch_;
    s.Start(Line.size());
    s.passedOver = Scope == TScope::MatchesOnly && !lists.prefilter.MayMatch(Line);
    if (s.passedOver)
        return true;

    bool stopped = false;
    const bool keepItems = Scope == TScope::Items;
    const char* const lineEnd = Line.data() + Line.size();
    const auto place = [&Line](std::string_view Text) {
        return static_cast<std::size_t>(Text.data() - Line.data());
    };
    const auto matchParams = [&](std::span<const FoundItem> Items) {
        stopped = !MatchFound(
            Items, lineEnd, params, s.params, s.batch.looked,
            [&](const FoundItem& Item, std::uint32_t Name, const MatchOutcome& Outcome) {
                const std::size_t begin = place(Item.text);
                return Sink(Context, MatchOf(TWatchKind::Param,
                                             {Item.firstEntry, Item.lastEntry, begin,
                                              begin + Item.text.size()},
                                             params, Name, Outcome));
            });
    };
    // Items that come from a group, or from an entry that opens one, are handed over one at a
    // time; a group joined from several entries is kept where it is wanted after the next entry.
    const auto found = [&](bool IsSwitch, std::string_view Text, std::size_t,
                           const ItemSource& Source) {
        const PreparedWatch& watch = IsSwitch ? switches : params;
        const bool mayMatch = !stopped && !watch.Names().empty() && watch.MayMatch(Text);
        if (Source.lastEntry != Source.firstEntry && (keepItems || mayMatch))
            Text = s.Keep(Text, Line.size());
        if (keepItems)
            (IsSwitch ? s.foundSwitches : s.foundParams).push_back(Text);
        if (!mayMatch)
            return;
        const FoundItem item{Text, Source.firstEntry, Source.lastEntry};
        if (IsSwitch) {
            s.switches.push_back(item);
            if (item.firstEntry != item.lastEntry)
                s.joinedPlaces.emplace_back(Source.from - Line.data(), Source.to - Line.data());
            return;
        }
        if (item.firstEntry != item.lastEntry) {
            // Only a joined group's place cannot be told from its text.
            const Place at{item.firstEntry, item.lastEntry,
                           static_cast<std::size_t>(Source.from - Line.data()),
                           static_cast<std::size_t>(Source.to - Line.data())};
            stopped = !MatchCharacterWise(
                Text, params, s.params, [&](std::uint32_t Name, const MatchOutcome& Outcome) {
                    return Sink(Context, MatchOf(TWatchKind::Param, at, params, Name, Outcome));
                });
            return;
        }
        matchParams({&item, 1});
    };
    ItemClassifier classifier(found, s.group);

    // The entries that make items on their own, most of a line, are sorted a batch at a time
    // without a branch on which kind each is, nor on whether it may match: on a line of short
    // entries either is as hard to foresee as the entry's first byte.
    auto& alone = s.batch.alone;
    auto& paramsMay = s.batch.paramsMay;
    auto& switchesMay = s.batch.switchesMay;
    std::size_t aloneCount = 0;
    const bool paramsWatched = !params.Names().empty();
    const bool switchesWatched = !switches.Names().empty();
    const auto sortAlone = [&] {
        std::size_t paramCount = 0;
        std::size_t switchCount = 0;
        for (std::size_t k = 0; k < aloneCount; ++k) {
            const auto [isSwitch, text] = ItemAlone(alone[k].first);
            const std::size_t entry = alone[k].second;
            if (keepItems)
                (isSwitch ? s.foundSwitches : s.foundParams).push_back(text);
            const bool watched = isSwitch ? switchesWatched : paramsWatched;
            const bool begins = (isSwitch ? switches : params).MayMatch(text);
            const unsigned may = unsigned{watched} & unsigned{begins};
            paramsMay[paramCount] = {text, entry, entry};
            paramCount += may & unsigned{!isSwitch};
            switchesMay[switchCount] = {text, entry, entry};
            switchCount += may & unsigned{isSwitch};
        }
        aloneCount = 0;
        if (stopped)
            return;
        s.switches.insert(s.switches.end(), switchesMay.begin(), switchesMay.begin() + switchCount);
        matchParams({paramsMay.data(), paramCount});
    };

    std::size_t index = 0;
    const bool keepEntries = Scope != TScope::MatchesOnly || !lists.options.empty();
    // Command lines seldom have more than an entry for every 8 bytes, nor more than half of them
    // one kind of item, nor a switch that may match in every 32 bytes: room for that many is made
    // at once, so that a long line's views are seldom moved as they grow, and room that is never
    // written takes no memory (bench/watch-line/measure.py, one long line).
    if (keepEntries)
        AtLeast(s.entries, Line.size() / 8);
    AtLeast(s.switches, Line.size() / 32);
    if (keepItems) {
        AtLeast(s.foundParams, Line.size() / 16);
        AtLeast(s.foundSwitches, Line.size() / 16);
    }
    ForEachWord(Line, [&](std::string_view Word, std::size_t Readable) {
        if (keepEntries)
            s.entries.push_back(Word);
        if (index != 0) {
            if (classifier.TakesAlone(Word)) [[likely]] {
                alone[aloneCount++] = {Word, index};
                if (aloneCount == alone.size())
                    sortAlone();
            } else {
                sortAlone();
                classifier.Entry(Word, index, Readable);
            }
        }
        ++index;
    });
    sortAlone();
    if (stopped)
        return false;
    // The joined places are counted off as the matched switches come, in order.
    auto joined = s.joinedPlaces.begin();
    std::size_t passed = 0;
    const auto placeOf = [&](const FoundItem& Item) -> Place {
        if (!s.joinedPlaces.empty()) [[unlikely]] {
            const auto at = static_cast<std::size_t>(&Item - s.switches.data());
            for (; passed < at; ++passed)
                if (s.switches[passed].firstEntry != s.switches[passed].lastEntry)
                    ++joined;
            if (Item.firstEntry != Item.lastEntry)
                return {Item.firstEntry, Item.lastEntry, joined->first, joined->second};
        }
        const std::size_t begin = place(Item.text);
        return {Item.firstEntry, Item.lastEntry, begin, begin + Item.text.size()};
    };
    if (!MatchFound(s.switches, lineEnd, switches, s.switchWalk, s.batch.looked,
                    [&](const FoundItem& Item, std::uint32_t Name, const MatchOutcome& Outcome) {
                        return Sink(Context, MatchOf(TWatchKind::Switch, placeOf(Item), switches,
                                                     Name, Outcome));
                    }))
        return false;
    return lists.options.empty() || MatchOptions(Line, lists, Sink, Context);
}

// The GNU options rule over the line's entries, each option handed to the sink as a match; the
// rule walks on after the sink stops it, handing nothing more.
bool TWatchEvaluator::MatchOptions(std::string_view Line, const TWatchLists::Prepared& Lists,
                                   TMatchSink Sink, void* Context) {
    const std::vector<std::string_view>& entries = scratch_->entries;
    bool stopped = false;
    MatchOptionEntries(entries, Lists.optionNames, [&](const OptionMatch& Option) {
        if (stopped)
            return;
        const std::string_view entry = entries[Option.entry];
        const bool valued = Option.valueEntry != kNoValue;
        const std::size_t last = valued ? Option.valueEntry : Option.entry;
        const char* const to =
            valued ? Option.value.data() + Option.value.size() : entry.data() + entry.size();
        const TMatch match{TWatchKind::Option,
                           Option.name,
                           Lists.options[Option.name],
                           Option.caseMatch,
                           valued ? Option.value : entry.substr(entry.size()),
                           Option.entry,
                           last,
                           static_cast<std::size_t>(entry.data() - Line.data()),
                           static_cast<std::size_t>(to - Line.data())};
        stopped = !Sink(Context, match);
    });
    return !stopped;
}

} // namespace watcher
