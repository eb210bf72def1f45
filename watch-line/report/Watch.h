// SPDX-License-Identifier: MIT
#pragma once

#include "report/Redaction.h"
#include "report/WatchList.h"

#include <watcher/OptionWatch.h>
#include <watcher/Veltor.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The three kinds of watched names: the component's parameters and switches, and GNU options.
enum class ListKind { Param, Switch, Option };
inline constexpr std::array kListKinds{ListKind::Param, ListKind::Switch, ListKind::Option};

// The names to watch for, one list per kind.
struct WatchNames {
    watcher::TStringList params;
    watcher::TStringList switches;
    watcher::TStringList options;
};

// How the watched names are matched and shown, besides the names themselves.
struct WatchRules {
    // Only matches with exact case count; one with case ignored is as none.
    bool exactOnly = false;
    // Watched names whose References are hidden, in every list that has them.
    watcher::TStringList redact;
};

// One match, valid during the call it is handed to.
struct Match {
    ListKind kind;
    bool exact;
    // The watched name, as its list has it.
    const std::string& name;
    const std::string& reference;
};

// One component with fixed watch lists, and the option rule with its own, that evaluate command
// line after command line and keep what the last one found: its entries and items, and per
// watched name what the window shows, with the References of hidden names hidden everywhere.
// The component's lists keep their storage from line to line, so many lines cost no more memory
// than the longest of them.
class Watch {
public:
    using MatchHandler = std::function<void(const Match&)>;

    // `OnMatch`, when set, is called for every match that counts: parameters, then switches, then
    // options, each in the order they were found.
    Watch(const WatchNames& Names, const WatchRules& Rules = {}, MatchHandler OnMatch = {});
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Evaluates a command line of text.
    void EvaluateLine(std::string_view Line);
    // Evaluates a program's arguments as that program would see its own: enclosed by the
    // component's rule for program arguments, entry 0 being the program.
    void EvaluateArguments(const watcher::TStringList& Arguments);

    // The last evaluation's entries and found items, with their hidden parts hidden.
    const watcher::TStringList& Entries() const { return veltor_.ParamString; }
    const watcher::TStringList& Params() const { return veltor_.FoundParams(); }
    const watcher::TStringList& Switches() const { return veltor_.FoundSwitches(); }
    const WatchList& List(ListKind Kind) const { return lists_[static_cast<std::size_t>(Kind)]; }
    // Whether the last evaluation found any match that counts.
    bool Matched() const { return matched_; }
    // The line to show for `Line`, the last one evaluated: itself, or, when something in it is
    // hidden, its entries set apart by blanks.
    std::string_view ShownLine(std::string_view Line);
    // The entries set apart by blanks, as the window's edit box would hold them.
    std::string_view JoinedEntries();

private:
    // A match held back until the evaluation is over, when what it holds that is hidden is known.
    struct Held {
        ListKind kind;
        bool exact;
        std::size_t slot;
        std::string name;
        // The entries its Reference was taken from.
        watcher::TEntrySpan entries;
        std::string reference;
    };

    void Clear();
    void MatchOptions(const watcher::TStringList& Arguments);
    void Show(ListKind Kind, bool Exact, std::size_t Slot, const std::string& Name,
              const std::string& Reference);
    void Evaluated();
    void ClassifyHidden();
    WatchList& ListOf(ListKind Kind) { return lists_[static_cast<std::size_t>(Kind)]; }

    watcher::TVeltor veltor_;
    watcher::TStringList optionNames_;
    std::array<WatchList, kListKinds.size()> lists_;
    bool exactOnly_;
    // Matches are held back until the evaluation is over only when a match of a name that is
    // not hidden may lie in a hidden value: one that an option's value or a hidden name's match
    // of the same item found later hides.
    bool holding_;
    Redaction redaction_;
    std::vector<Held> held_;
    MatchHandler onMatch_;
    bool matched_ = false;
    std::string joined_;
};
