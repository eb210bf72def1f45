// SPDX-License-Identifier: MIT
#pragma once

// Hides the References of chosen watched names, together with the rest of each item after its
// separator, in the items, the entries and the line that held them, so that a secret found on a
// command line never reaches the output.

#include <watcher/Veltor.h>

#include <string_view>

// What a hidden text shows in its place.
inline constexpr std::string_view kHidden = "***";

class Redaction {
public:
    // `Names` are names of `ParamWatch` or `SwitchWatch`, compared as the window compares them.
    Redaction(const watcher::TStringList& Names, const watcher::TStringList& ParamWatch,
              const watcher::TStringList& SwitchWatch);
    Redaction(const Redaction&) = delete;
    Redaction& operator=(const Redaction&) = delete;

    // Whether the References of the watched name `Name` are hidden.
    bool Hides(std::string_view Name) const;

    // Makes the hidden copies of one evaluation's entries and found items, in which every item
    // that matched a hidden name with a Reference shows `kHidden` after its separator.
    void Apply(const watcher::TStringList& Entries, const watcher::TStringList& Params,
               const watcher::TStringList& Switches);
    const watcher::TStringList& Entries() const { return entries_; }
    const watcher::TStringList& Params() const { return params_; }
    const watcher::TStringList& Switches() const { return switches_; }

private:
    bool HidesItem(std::string_view Item);

    watcher::TStringList names_;
    // Watches the hidden names only, and tells of one item at a time whether it matched one of
    // them with a Reference, by the component's own rule.
    watcher::TVeltor probe_;
    bool probeMatched_ = false;
    watcher::TStringList entries_;
    watcher::TStringList params_;
    watcher::TStringList switches_;
};
