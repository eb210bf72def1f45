// SPDX-License-Identifier: MIT
#pragma once

#include "AsciiCase.h"

#include <watcher/Types.h>

#include <cstddef>
#include <cstdint>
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
    // Exact or IgnoringCase once it matched, else Unset; see WatchList::ModeOf.
    MatchMode mode = MatchMode::Unset;
    // The Reference of its last match.
    std::string reference;
};

// The rows of one watch list. The window finds a name's rows by upper-casing only a to z, so
// names that differ only in those letters share their rows. A match finds its rows through an
// index and the next evaluation clears only those it touched, so that neither grows with the list.
class WatchList {
public:
    // Names of `Names` that are among `Hidden` (ignoring ASCII case) have their References hidden.
    WatchList(const watcher::TStringList& Names, const watcher::TStringList& Hidden);
    WatchList(const WatchList&) = delete;
    WatchList& operator=(const WatchList&) = delete;
    WatchList(WatchList&&) = default;

    const std::vector<WatchRow>& Rows() const { return rows_; }
    // The mode to show for a row: NO for one that did not match when another of the list did.
    MatchMode ModeOf(const WatchRow& Row) const {
        return Row.mode == MatchMode::Unset && matched_ ? MatchMode::No : Row.mode;
    }

    // The rows of a name, by the name as the component's events give it, or by its place in the
    // list; `kNone` for a name that is not in the list.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t SlotOf(std::string_view Name) const;
    std::size_t SlotAt(std::size_t Index) const { return slotAt_[Index]; }
    // Whether the References of the slot's name are hidden.
    bool Hides(std::size_t Slot) const { return slots_[Slot].hidden; }

    // A match of the slot's name: its rows show `Exact` or `IgnoringCase` and `Reference`.
    void Show(std::size_t Slot, bool Exact, std::string_view Reference);
    // Back to no match, for the next evaluation.
    void Clear();

private:
    // Where `Name`'s slot is in `byHash_`, or the empty place where it would go.
    std::size_t Place(std::string_view Name) const;

    struct SlotState {
        // The first of its rows; each row leads to the next of the same slot.
        std::size_t firstRow;
        bool hidden = false;
        bool touched = false;
    };

    std::vector<WatchRow> rows_;
    // For each row, the next row of its slot, or kNone.
    std::vector<std::size_t> nextRow_;
    std::vector<SlotState> slots_;
    std::vector<std::size_t> slotAt_;
    // The slots by their name's hash, open-addressed and at most half full: each place holds a
    // slot's number plus one, or 0 when empty. A long list takes one allocation, not one a name.
    std::vector<std::uint32_t> byHash_;
    std::vector<std::size_t> touched_;
    bool matched_ = false;
};
