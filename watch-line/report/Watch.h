// SPDX-License-Identifier: MIT
#pragma once

#include "report/Redaction.h"
#include "report/WatchList.h"

#include <watcher/Engine.h>
#include <watcher/OptionWatch.h>
#include <watcher/Veltor.h>

#include <array>
#include <deque>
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
    // Only the matches are read, not the entries and found items, as by a count or one line per
    // match: a line is split only where hidden names need its entries to tell what they hide.
    bool matchesAlone = false;
};

// One match, valid during the call it is handed to.
struct Match {
    ListKind kind;
    bool exact;
    // The watched name, as its list has it.
    std::string_view name;
    std::string_view reference;
};

// What is kept of a command line that matched nothing that counts.
enum class Keep {
    // Everything, as of one that matched: its entries and found items, to be shown.
    All,
    // Nothing: the line is only looked at for a match, and left unsplit when it cannot hold one.
    MatchesOnly,
};

// The watch lists, prepared once, and the engine's evaluator over them, that evaluate command
// line after command line and keep what the last one found: its entries and items, and per
// watched name what the window shows, with the References of hidden names hidden everywhere.
// Nothing kept grows with the lists, and its storage is kept from line to line, so many lines
// cost no more memory than the longest of them.
class Watch {
public:
    using MatchHandler = std::function<void(const Match&)>;

    // `OnMatch`, when set, is called for every match that counts: parameters, then switches, then
    // options, each in the order they were found.
    Watch(const WatchNames& Names, const WatchRules& Rules = {}, MatchHandler OnMatch = {});
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Evaluates a command line of text.
    void EvaluateLine(std::string_view Line, Keep Kept = Keep::All);
    // Where in `Lines`, joined by line feeds, the first that may match is, or npos when none may;
    // the lines before it would not match.
    std::size_t FirstPossibleMatch(std::string_view Lines) const {
        return evaluator_.Lists().FindPossibleMatch(Lines);
    }
    // Evaluates a program's arguments as that program would see its own: enclosed by the
    // component's rule for program arguments, entry 0 being the program.
    void EvaluateArguments(const watcher::TStringList& Arguments, Keep Kept = Keep::All);

    // The last evaluation's entries and found items, with their hidden parts hidden; empty after
    // an evaluation that kept only its matches. Views of the line where nothing of it is hidden,
    // else of copies: valid until the next evaluation, while the line is.
    using Texts = std::vector<std::string_view>;
    const Texts& Entries() const { return fromLine_ ? evaluator_.Entries() : entries_; }
    const Texts& Params() const { return fromLine_ ? evaluator_.FoundParams() : params_; }
    const Texts& Switches() const { return fromLine_ ? evaluator_.FoundSwitches() : switches_; }
    const WatchList& List(ListKind Kind) const { return lists_[static_cast<std::size_t>(Kind)]; }
    // Whether the last evaluation found any match that counts.
    bool Matched() const { return matched_; }
    // The line to show for `Line`, the last one evaluated: itself, or, when something in it is
    // hidden, its entries set apart by blanks.
    std::string_view ShownLine(std::string_view Line);
    // The entries set apart by blanks, as the window's edit box would hold them.
    std::string_view JoinedEntries();

private:
    // A match, held until the evaluation is over, when what it holds that is hidden is known.
    struct Held {
        ListKind kind;
        bool exact;
        std::size_t slot;
        // Views of the lists' names and of the line, or of `owned_` for a program's arguments.
        std::string_view name;
        // The entries its Reference was taken from.
        watcher::TEntrySpan entries;
        // For an option's value, where it begins in its entry.
        std::size_t valueFrom;
        std::string_view reference;
    };

    void Clear();
    // Shows the matches of `Line`, and keeps no entries or found items.
    void ShowMatchesAlone(std::string_view Line);
    // Holds the matches of `Line` and its entries; with `Kept` MatchesOnly, only if one counts.
    void Evaluate(std::string_view Line, Keep Kept);
    Held HeldOf(const watcher::TMatch& Match) const;
    // Whether a match held counts, as one that `Show` shows.
    bool AnyHeldCounts() const;
    // Whether `Match` has a Reference that is hidden.
    bool Hides(const Held& Match) const;
    // Shows `Match` as it is found, where nothing can be hidden.
    void ShowNow(const watcher::TMatch& Match);
    void Hold(const watcher::TMatch& Match) { held_.push_back(HeldOf(Match)); }
    // Hides what is hidden of the entries held by the classifier, sorts them into found items, and
    // shows the matches held.
    void Evaluated();
    // Marks what the matches held hide of `Entries`, the texts the evaluation found; true when
    // anything is hidden.
    bool Hide(const Texts& Entries);
    // Shows the matches held, a Reference that touches a hidden part as hidden where `Hidden`.
    void ShowHeld(bool Hidden);
    // The same, once what they hide of `Entries` is marked.
    void ShowHeld(const Texts& Entries);
    void Show(const Held& Match, std::string_view Reference);
    WatchList& ListOf(ListKind Kind) { return lists_[static_cast<std::size_t>(Kind)]; }

    watcher::TWatchEvaluator evaluator_;
    // Holds the entries where some of them are hidden, or a program's, and sorts them into the
    // found items; it watches nothing itself.
    watcher::TVeltor classifier_;
    // Whether the entries and found items are the evaluator's views of the line; else views of
    // the classifier's.
    bool fromLine_ = false;
    Texts entries_, params_, switches_;
    // Evaluates a program's arguments, which are entries already. It is given the lists on the
    // first program's, since lines of text never need its copy of them.
    watcher::TVeltor arguments_;
    bool argumentsWatch_ = false;
    std::array<WatchList, kListKinds.size()> lists_;
    bool exactOnly_;
    bool matchesAlone_;
    Redaction redaction_;
    std::vector<Held> held_;
    // Where no name is hidden, matches are shown as they are found, and none is held.
    bool anyHidden_;
    // The names and References that the component hands a program's matches in.
    std::deque<std::string> owned_;
    MatchHandler onMatch_;
    bool matched_ = false;
    std::string joined_;
};
