// SPDX-License-Identifier: MIT
#include "report/Watch.h"

#include <watcher/Arguments.h>

#include <cwchar>
#include <utility>

namespace {

// A Reference holds at most 255 characters, as the component cuts its own.
constexpr std::size_t kMaxReference = 255;

// The first `kMaxReference` characters of an option's value, a byte that does not decode counting
// as one, as the component counts.
std::string ReferenceOf(std::string_view Value) {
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
    return std::string(Value.substr(0, end));
}

const std::string& Hidden() {
    static const std::string hidden(kHidden);
    return hidden;
}

} // namespace

Watch::Watch(const WatchNames& Names, const WatchRules& Rules, MatchHandler OnMatch)
    : optionNames_(Names.options), lists_{WatchList(Names.params, Rules.redact),
                                          WatchList(Names.switches, Rules.redact),
                                          WatchList(Names.options, Rules.redact)},
      exactOnly_(Rules.exactOnly),
      holding_(List(ListKind::Option).HidesAny() || List(ListKind::Param).MayOverlapHidden() ||
               List(ListKind::Switch).MayOverlapHidden()),
      onMatch_(std::move(OnMatch)) {
    veltor_.ParamWatch = Names.params;
    veltor_.SwitchWatch = Names.switches;
    veltor_.useProgramParams = false;
    const auto found = [this](ListKind Kind, bool CaseMatch, const std::string& Name,
                              const std::string& Reference) {
        const std::size_t slot = List(Kind).SlotOf(Name);
        // A secret is hidden however its name matched, even by a match that does not count.
        const bool hides = !Reference.empty() && List(Kind).Hides(slot);
        if (!hides && !holding_) {
            Show(Kind, CaseMatch, slot, Name, Reference);
            return;
        }
        const watcher::TEntrySpan entries = veltor_.MatchedEntries();
        if (hides)
            redaction_.HideItem(veltor_.ParamString, entries);
        if (holding_)
            held_.push_back({Kind, CaseMatch, slot, Name, entries, Reference});
        else
            Show(Kind, CaseMatch, slot, Name, Hidden());
    };
    veltor_.OnParamMatch = [found](watcher::TVeltor*, bool CaseMatch, const std::string& Param,
                                   const std::string& Reference) {
        found(ListKind::Param, CaseMatch, Param, Reference);
    };
    veltor_.OnSwitchMatch = [found](watcher::TVeltor*, bool CaseMatch, const std::string& Switch,
                                    const std::string& Reference) {
        found(ListKind::Switch, CaseMatch, Switch, Reference);
    };
}

void Watch::EvaluateLine(std::string_view Line) {
    Clear();
    veltor_.Execute_LINE(Line);
    MatchOptions(veltor_.ParamString);
    Evaluated();
}

void Watch::EvaluateArguments(const watcher::TStringList& Arguments) {
    Clear();
    veltor_.ParamString = watcher::ArgumentEntries(Arguments);
    veltor_.SettingsLoaded();
    // Options are read from the arguments themselves, which the entries may hold in quotes.
    MatchOptions(Arguments);
    Evaluated();
}

std::string_view Watch::ShownLine(std::string_view Line) {
    return redaction_.Any() ? JoinedEntries() : Line;
}

std::string_view Watch::JoinedEntries() {
    joined_.clear();
    for (const std::string& entry : veltor_.ParamString) {
        if (!joined_.empty())
            joined_ += ' ';
        joined_ += entry;
    }
    return joined_;
}

void Watch::Clear() {
    matched_ = false;
    for (WatchList& list : lists_)
        list.Clear();
    redaction_.Clear();
    held_.clear();
}

void Watch::MatchOptions(const watcher::TStringList& Arguments) {
    if (optionNames_.empty())
        return;
    const WatchList& options = List(ListKind::Option);
    watcher::MatchOptions(Arguments, optionNames_, [&](const watcher::OptionMatch& Option) {
        const std::size_t slot = options.SlotAt(Option.name);
        const std::size_t at = Option.valueEntry;
        if (!Option.value.empty() && options.Hides(slot)) {
            // An entry that encloses its argument in quotes holds it one byte further on.
            const std::size_t enclosed =
                (veltor_.ParamString[at].size() - Arguments[at].size()) / 2;
            redaction_.HideFrom(
                at,
                static_cast<std::size_t>(Option.value.data() - Arguments[at].data()) + enclosed);
        }
        const std::string& name = optionNames_[Option.name];
        if (holding_)
            held_.push_back({ListKind::Option,
                             Option.caseMatch,
                             slot,
                             name,
                             {at, at},
                             ReferenceOf(Option.value)});
        else
            Show(ListKind::Option, Option.caseMatch, slot, name, ReferenceOf(Option.value));
    });
}

void Watch::Show(ListKind Kind, bool Exact, std::size_t Slot, const std::string& Name,
                 const std::string& Reference) {
    if (exactOnly_ && !Exact)
        return;
    matched_ = true;
    ListOf(Kind).Show(Slot, Exact, Reference);
    if (onMatch_)
        onMatch_({Kind, Exact, Name, Reference});
}

void Watch::Evaluated() {
    const bool hidden = redaction_.Any();
    if (hidden) {
        redaction_.Apply(veltor_.ParamString);
        ClassifyHidden();
    }
    for (const Held& match : held_)
        Show(match.kind, match.exact, match.slot, match.name,
             hidden && !match.reference.empty() && redaction_.Touches(match.entries)
                 ? Hidden()
                 : match.reference);
}

void Watch::ClassifyHidden() {
    // Without its handlers, the component only classifies the entries: nothing is matched twice.
    struct Parked {
        watcher::TVeltor& veltor;
        watcher::TParamMatch params = std::exchange(veltor.OnParamMatch, nullptr);
        watcher::TSwitchMatch switches = std::exchange(veltor.OnSwitchMatch, nullptr);
        ~Parked() {
            veltor.OnParamMatch = std::move(params);
            veltor.OnSwitchMatch = std::move(switches);
        }
    } parked{veltor_};
    veltor_.SettingsLoaded();
}
