// SPDX-License-Identifier: MIT
#pragma once

#include "report/Redaction.h"

#include <watcher/Veltor.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// How a watched name fared in one evaluation, as the window's "Match Mode" column shows it.
enum class MatchMode {
    Unset,        // no name of its list matched, and the window leaves the column empty
    No,           // another name of its list matched, this one did not
    Exact,        // matched with exact case: "True"
    IgnoringCase, // matched only with case ignored: "False"
};

// One watched name, with what the last evaluation showed for it.
struct WatchRow {
    std::string name;
    MatchMode mode = MatchMode::Unset;
    // The Reference of its last match.
    std::string reference;
};

enum class ListKind { Param, Switch };

// Whether two names share their rows, as the window finds a name's rows: by upper-casing only the
// letters a to z.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

// How the watched names are matched and shown, besides the names themselves.
struct WatchRules {
    // Only matches with exact case count; one with case ignored is as none.
    bool exactOnly = false;
    // Watched names whose References are hidden.
    watcher::TStringList redact;
};

// One event of the component, valid during the call it is handed to.
struct Match {
    ListKind kind;
    bool exact;
    const std::string& name;
    const std::string& reference;
};

// One component with fixed watch lists that evaluates command line after command line, and keeps
// what the last one found: its entries and items, and per watched name what the window shows,
// with the References of hidden names hidden everywhere. The component's lists keep their storage
// from line to line, so many lines cost no more memory than the longest of them.
class Watch {
public:
    using MatchHandler = std::function<void(const Match&)>;

    // `OnMatch`, when set, is called for every event that counts as it is raised.
    Watch(const watcher::TStringList& ParamWatch, const watcher::TStringList& SwitchWatch,
          const WatchRules& Rules = {}, MatchHandler OnMatch = {});
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Evaluates a command line of text.
    void EvaluateLine(std::string_view Line);
    // Evaluates a program's arguments as that program would see its own: enclosed by the
    // component's rule for program arguments, entry 0 being the program.
    void EvaluateArguments(const watcher::TStringList& Arguments);

    const watcher::TStringList& Entries() const {
        return hidden_ ? redaction_->Entries() : veltor_.ParamString;
    }
    const watcher::TStringList& Params() const {
        return hidden_ ? redaction_->Params() : veltor_.FoundParams();
    }
    const watcher::TStringList& Switches() const {
        return hidden_ ? redaction_->Switches() : veltor_.FoundSwitches();
    }
    const std::vector<WatchRow>& ParamRows() const { return paramRows_; }
    const std::vector<WatchRow>& SwitchRows() const { return switchRows_; }
    // Whether the last evaluation raised any event that counts.
    bool Matched() const { return matched_; }
    // The line to show for `Line`, the last one evaluated: itself, or, when something in it is
    // hidden, its entries set apart by blanks.
    std::string_view ShownLine(std::string_view Line);

private:
    void Clear();
    void Evaluated();
    void Show(std::vector<WatchRow>& Rows, const Match& Event);

    watcher::TVeltor veltor_;
    std::vector<WatchRow> paramRows_;
    std::vector<WatchRow> switchRows_;
    bool exactOnly_;
    std::unique_ptr<Redaction> redaction_;
    MatchHandler onMatch_;
    bool matched_ = false;
    // Whether the last evaluation matched a hidden name with a Reference.
    bool hidden_ = false;
    std::string shownLine_;
};
