// SPDX-License-Identifier: MIT
#include "report/Watch.h"

#include <watcher/Arguments.h>

#include <algorithm>
#include <cwchar>
#include <utility>

namespace {

// A Reference holds at most 255 characters, as the component cuts its own.
constexpr std::size_t kMaxReference = 255;

// The first `kMaxReference` characters of an option's value, a byte that does not decode counting
// as one, as the component counts.
std::string_view ReferenceOf(std::string_view Value) {
    std::size_t end = 0;
    std::mbstate_t state{};
    for (std::size_t count = 0; count < kMaxReference && end < Value.size(); ++count) {
        std::size_t length = std::mbrlen(Value.data() + end, Value.size() - end, &state);
        if (length == 0 || length > Value.size() - end) {
            state = {};
            length = 1;
        }
        end += length;
    }
    return Value.substr(0, end);
}

ListKind KindOf(watcher::TWatchKind Kind) {
    switch (Kind) {
    case watcher::TWatchKind::Param:
        return ListKind::Param;
    case watcher::TWatchKind::Switch:
        return ListKind::Switch;
    case watcher::TWatchKind::Option:
        break;
    }
    return ListKind::Option;
}

} // namespace

Watch::Watch(const WatchNames& Names, const WatchRules& Rules, MatchHandler OnMatch)
    : evaluator_(watcher::TWatchLists(Names.params, Names.switches, Names.options)),
      lists_{WatchList(Names.params, Rules.redact), WatchList(Names.switches, Rules.redact),
             WatchList(Names.options, Rules.redact)},
      exactOnly_(Rules.exactOnly), matchesAlone_(Rules.matchesAlone),
      anyHidden_(!Rules.redact.empty()), onMatch_(std::move(OnMatch)) {
    classifier_.useProgramParams = false;
    arguments_.useProgramParams = false;
    const auto found = [this](ListKind Kind, bool CaseMatch, std::string Name,
                              std::string Reference) {
        const std::size_t slot = List(Kind).SlotOf(Name);
        const std::string_view name = owned_.emplace_back(std::move(Name));
        held_.push_back({Kind, CaseMatch, slot, name, arguments_.MatchedEntries(), 0,
                         owned_.emplace_back(std::move(Reference))});
    };
    arguments_.OnParamMatch = [found](watcher::TVeltor*, bool CaseMatch, std::string Param,
                                      std::string Reference) {
        found(ListKind::Param, CaseMatch, std::move(Param), std::move(Reference));
    };
    arguments_.OnSwitchMatch = [found](watcher::TVeltor*, bool CaseMatch, std::string Switch,
                                       std::string Reference) {
        found(ListKind::Switch, CaseMatch, std::move(Switch), std::move(Reference));
    };
}

void Watch::EvaluateLine(std::string_view Line, Keep Kept) {
    Clear();
    if (matchesAlone_) {
        ShowMatchesAlone(Line);
        return;
    }
    // A line that may match is evaluated once, with its entries, and dropped if nothing counts.
    if (Kept == Keep::MatchesOnly &&
        evaluator_.Lists().FindPossibleMatch(Line) == std::string_view::npos)
        return;
    Evaluate(Line, Kept);
}

void Watch::EvaluateArguments(const watcher::TStringList& Arguments, Keep Kept) {
    Clear();
    // The engine reads lines, and the arguments' entries are no line's: the component evaluates
    // them, the option rule reads the arguments themselves, which the entries may hold in quotes.
    if (!argumentsWatch_) {
        arguments_.ParamWatch = evaluator_.Lists().Params();
        arguments_.SwitchWatch = evaluator_.Lists().Switches();
        argumentsWatch_ = true;
    }
    arguments_.ParamString = watcher::ArgumentEntries(Arguments);
    arguments_.SettingsLoaded();
    const watcher::TStringList& optionNames = evaluator_.Lists().Options();
    if (!optionNames.empty())
        watcher::MatchOptions(Arguments, optionNames, [&](const watcher::OptionMatch& Option) {
            const std::size_t at = Option.valueEntry;
            // An entry that encloses its argument in quotes holds it one byte further on.
            const std::size_t valueFrom =
                Option.value.empty()
                    ? 0
                    : static_cast<std::size_t>(Option.value.data() - Arguments[at].data()) +
                          (arguments_.ParamString[at].size() - Arguments[at].size()) / 2;
            held_.push_back({ListKind::Option,
                             Option.caseMatch,
                             List(ListKind::Option).SlotAt(Option.name),
                             optionNames[Option.name],
                             {at, at},
                             valueFrom,
                             ReferenceOf(Option.value)});
        });
    if (Kept == Keep::MatchesOnly && !AnyHeldCounts())
        return;
    classifier_.ParamString = arguments_.ParamString;
    Evaluated();
}

std::string_view Watch::ShownLine(std::string_view Line) {
    return redaction_.Any() ? JoinedEntries() : Line;
}

std::string_view Watch::JoinedEntries() {
    joined_.clear();
    for (const std::string_view entry : Entries()) {
        if (!joined_.empty())
            joined_ += ' ';
        joined_ += entry;
    }
    return joined_;
}

void Watch::Clear() {
    matched_ = false;
    fromLine_ = false;
    entries_.clear();
    params_.clear();
    switches_.clear();
    for (WatchList& list : lists_)
        list.Clear();
    redaction_.Clear();
    held_.clear();
    owned_.clear();
}

void Watch::ShowMatchesAlone(std::string_view Line) {
    if (!anyHidden_) {
        evaluator_.Evaluate(Line, [this](const watcher::TMatch& Match) { ShowNow(Match); });
        return;
    }
    // What is hidden is known from the entries' texts, which are not written over here.
    evaluator_.Evaluate(
        Line, [this](const watcher::TMatch& Match) { Hold(Match); }, watcher::TScope::Entries);
    ShowHeld(evaluator_.Entries());
}

void Watch::Evaluate(std::string_view Line, Keep Kept) {
    if (!anyHidden_) {
        // Nothing is hidden, so each match is shown as it is found, and the line as it is.
        evaluator_.Evaluate(
            Line, [this](const watcher::TMatch& Match) { ShowNow(Match); }, watcher::TScope::Items);
        fromLine_ = matched_ || Kept == Keep::All;
        return;
    }
    evaluator_.Evaluate(
        Line, [this](const watcher::TMatch& Match) { Hold(Match); }, watcher::TScope::Items);
    if (Kept == Keep::MatchesOnly && !AnyHeldCounts()) {
        held_.clear();
        return;
    }
    if (std::none_of(held_.begin(), held_.end(), [this](const Held& M) { return Hides(M); })) {
        // Shown as the line has them, without a copy.
        fromLine_ = true;
        for (const Held& match : held_)
            Show(match, match.reference);
        return;
    }
    // Hiding writes over the entries, so they are copied, assigned in place so that each entry's
    // storage is kept from line to line.
    const std::vector<std::string_view>& entries = evaluator_.Entries();
    watcher::TStringList& kept = classifier_.ParamString;
    kept.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        kept[i].assign(entries[i]);
    Evaluated();
}

void Watch::Evaluated() {
    watcher::TStringList& kept = classifier_.ParamString;
    entries_.assign(kept.begin(), kept.end());
    const bool hidden = Hide(entries_);
    if (hidden)
        redaction_.Apply(kept);
    // Without watched names, the component only sorts the entries into found items.
    classifier_.SettingsLoaded();
    const auto view = [](const watcher::TStringList& From, Texts& To) {
        To.assign(From.begin(), From.end());
    };
    view(classifier_.ParamString, entries_);
    view(classifier_.FoundParams(), params_);
    view(classifier_.FoundSwitches(), switches_);
    ShowHeld(hidden);
}

bool Watch::Hide(const Texts& Entries) {
    for (const Held& match : held_) {
        if (!Hides(match))
            continue;
        // A secret is hidden however its name matched, even by a match that does not count.
        if (match.kind == ListKind::Option)
            redaction_.HideFrom(match.entries.first, match.valueFrom);
        else
            redaction_.HideItem(Entries, match.entries);
    }
    return redaction_.Any();
}

void Watch::ShowHeld(bool Hidden) {
    for (const Held& match : held_)
        Show(match, Hidden && !match.reference.empty() && redaction_.Touches(match.entries)
                        ? kHidden
                        : match.reference);
}

void Watch::ShowHeld(const Texts& Entries) {
    ShowHeld(Hide(Entries));
}

bool Watch::AnyHeldCounts() const {
    return std::any_of(held_.begin(), held_.end(),
                       [this](const Held& Match) { return !exactOnly_ || Match.exact; });
}

bool Watch::Hides(const Held& Match) const {
    return !Match.reference.empty() && List(Match.kind).Hides(Match.slot);
}

void Watch::ShowNow(const watcher::TMatch& Match) {
    const Held match = HeldOf(Match);
    Show(match, match.reference);
}

Watch::Held Watch::HeldOf(const watcher::TMatch& Match) const {
    const ListKind kind = KindOf(Match.kind);
    const std::size_t slot = List(kind).SlotAt(Match.name);
    if (kind != ListKind::Option)
        return {kind, Match.caseMatch, slot, Match.nameText, {Match.firstEntry, Match.lastEntry},
                0,    Match.reference};
    // An option's whole value ends its match, and is the whole of the next entry or ends the
    // option's own, which the match begins; its Reference is cut as the component cuts its own.
    const std::size_t valueFrom =
        Match.firstEntry == Match.lastEntry ? Match.end - Match.reference.size() - Match.begin : 0;
    return {kind,
            Match.caseMatch,
            slot,
            Match.nameText,
            {Match.lastEntry, Match.lastEntry},
            valueFrom,
            ReferenceOf(Match.reference)};
}

void Watch::Show(const Held& Match, std::string_view Reference) {
    if (exactOnly_ && !Match.exact)
        return;
    matched_ = true;
    ListOf(Match.kind).Show(Match.slot, Match.exact, Reference);
    if (onMatch_)
        onMatch_({Match.kind, Match.exact, Match.name, Reference});
}
