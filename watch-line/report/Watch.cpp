// SPDX-License-Identifier: MIT
#include "report/Watch.h"

#include <watcher/Arguments.h>

#include <utility>

// The window finds a name's rows by upper-casing only a to z, so names that differ only in those
// letters share their rows; the terminal shows the same.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

namespace {

std::vector<WatchRow> RowsFor(const watcher::TStringList& Names) {
    std::vector<WatchRow> rows;
    rows.reserve(Names.size());
    for (const std::string& name : Names)
        rows.push_back({name, MatchMode::Unset, {}});
    return rows;
}

} // namespace

Watch::Watch(const watcher::TStringList& ParamWatch, const watcher::TStringList& SwitchWatch,
             const WatchRules& Rules, MatchHandler OnMatch)
    : paramRows_(RowsFor(ParamWatch)), switchRows_(RowsFor(SwitchWatch)),
      exactOnly_(Rules.exactOnly),
      redaction_(Rules.redact.empty()
                     ? nullptr
                     : std::make_unique<Redaction>(Rules.redact, ParamWatch, SwitchWatch)),
      onMatch_(std::move(OnMatch)) {
    veltor_.ParamWatch = ParamWatch;
    veltor_.SwitchWatch = SwitchWatch;
    veltor_.useProgramParams = false;
    veltor_.OnParamMatch = [this](watcher::TVeltor*, bool CaseMatch, const std::string& Param,
                                  const std::string& Reference) {
        Show(paramRows_, {ListKind::Param, CaseMatch, Param, Reference});
    };
    veltor_.OnSwitchMatch = [this](watcher::TVeltor*, bool CaseMatch, const std::string& Switch,
                                   const std::string& Reference) {
        Show(switchRows_, {ListKind::Switch, CaseMatch, Switch, Reference});
    };
}

void Watch::EvaluateLine(std::string_view Line) {
    Clear();
    veltor_.Execute_LINE(Line);
    Evaluated();
}

void Watch::EvaluateArguments(const watcher::TStringList& Arguments) {
    Clear();
    veltor_.ParamString = watcher::ArgumentEntries(Arguments);
    veltor_.SettingsLoaded();
    Evaluated();
}

std::string_view Watch::ShownLine(std::string_view Line) {
    if (!hidden_)
        return Line;
    shownLine_.clear();
    for (const std::string& entry : Entries()) {
        if (!shownLine_.empty())
            shownLine_ += ' ';
        shownLine_ += entry;
    }
    return shownLine_;
}

void Watch::Evaluated() {
    if (hidden_)
        redaction_->Apply(veltor_.ParamString, veltor_.FoundParams(), veltor_.FoundSwitches());
}

void Watch::Clear() {
    matched_ = false;
    hidden_ = false;
    for (auto* rows : {&paramRows_, &switchRows_})
        for (WatchRow& row : *rows) {
            row.mode = MatchMode::Unset;
            row.reference.clear();
        }
}

void Watch::Show(std::vector<WatchRow>& Rows, const Match& Event) {
    // A secret is hidden however its name matched, even by a match that does not count.
    const bool hides = redaction_ && !Event.reference.empty() && redaction_->Hides(Event.name);
    hidden_ = hidden_ || hides;
    if (exactOnly_ && !Event.exact)
        return;
    matched_ = true;
    static const std::string hiddenReference(kHidden);
    const std::string& reference = hides ? hiddenReference : Event.reference;
    for (WatchRow& row : Rows) {
        if (row.mode == MatchMode::Unset)
            row.mode = MatchMode::No;
        if (SameIgnoringAsciiCase(row.name, Event.name)) {
            row.mode = Event.exact ? MatchMode::Exact : MatchMode::IgnoringCase;
            row.reference = reference;
        }
    }
    if (onMatch_)
        onMatch_({Event.kind, Event.exact, Event.name, reference});
}
