// SPDX-License-Identifier: MIT
#pragma once

// The three ways to print what a command line held: a table for people, JSON records and match
// lines for scripts. Each writes one command line's record as soon as it has been evaluated.

#include "report/Output.h"
#include "report/Watch.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// What a process's report tells of it besides its ID and command line; what could not be read
// before the process ended, or may not be read, is unknown.
struct ProcessFields {
    std::optional<pid_t> parent;
    std::optional<uid_t> uid;
    std::optional<std::string> user;
    std::optional<std::string> executable;
    // When it started its program, in ISO 8601 (UTC).
    std::optional<std::string> time;
    // Its control group's path in the unified hierarchy, and the ID of the container that the
    // path names, if it names one.
    std::optional<std::string> cgroup;
    std::optional<std::string> container;
};

// Where a command line came from.
struct Origin {
    enum class Kind { Argument, File, Process };
    Kind kind;
    // The file's name as given, "-" for standard input; empty for the other kinds.
    std::string_view file;
    // The argument's position from 1, the line's number from 1, or the process ID.
    std::uint64_t number;
    // For a process, what its report tells besides.
    const ProcessFields* process = nullptr;
};

// With colour, the table and the match lines set off each watched name that matched and its
// Reference with SGR codes, as grep sets off what matched. The codes go around a text as it is
// shown, escaped where it has to be, so that none falls inside a text from outside and no text
// from outside can undo one.
enum class Colour { Off, On };

// Blocks of aligned text, set apart by empty lines: where the line came from, the line, its
// entries, the found items, then one row per watched name with its match mode and Reference.
class TableFormat {
public:
    TableFormat(const Watch& Watch, Colour Colour);
    void Write(const Origin& Where, std::string_view Line, const Watch& Watch, Output& Out);

private:
    struct RowLabel {
        // The list and the watched name, for a row that shows nothing more.
        std::string bare;
        // The same, padded to the column of the modes.
        std::string padded;
        // The padded label of a row whose name matched: highlighted with colour.
        std::string matched;
    };

    // Per kind of watched name, its rows' labels.
    std::array<std::vector<RowLabel>, kListKinds.size()> labels_;
    std::string header_;
    std::array<std::string, 4> paddedModes_;
    Colour colour_;
    bool first_ = true;
};

// One JSON object on one line. Each row's name is made JSON once, since it is the same on every
// line, so that only a row's Reference is escaped as it is written.
class JsonFormat {
public:
    explicit JsonFormat(const Watch& Watch);
    void Write(const Origin& Where, std::string_view Line, const Watch& Watch, Output& Out) const;

private:
    // Per kind of watched name, each row's object up to its name, the name included.
    std::array<std::vector<std::string>, kListKinds.size()> names_;
};

// One line per match, its fields set apart by tabs: where, "param", "switch" or "option", the
// watched name, "exact" or "ignore-case", and the Reference; for a process then its parent, user
// ID, user name, executable, time and container ID. The control group's path is left out, as the
// line is kept short: it is in the table and the JSON.
void WriteMatch(const Origin& Where, const Match& Event, Colour Colour, Output& Out);

// The word of each kind of watched name in the match lines, the table and the journal.
std::string_view KindWord(ListKind Kind);

// Where a command line came from, as the match lines write it: "arg:N", the file's name as shown
// and ":N", or "pid:N".
std::string WhereText(const Origin& Where);
