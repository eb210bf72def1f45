// SPDX-License-Identifier: MIT
#include "report/Formats.h"

#include "report/Text.h"

#include <fmt/compile.h>

#include <algorithm>
#include <type_traits>

namespace {

std::string_view ModeWord(MatchMode Mode) {
    switch (Mode) {
    case MatchMode::No:
        return "NO";
    case MatchMode::Exact:
        return "True";
    case MatchMode::IgnoringCase:
        return "False";
    case MatchMode::Unset:
        break;
    }
    return {};
}

// A text of any length goes out piece by piece, so that a record needs no more memory than a block
// of output, however long its line.
constexpr std::size_t kPiece = std::size_t{16} << 10;

template <typename AppendPiece>
void WritePieces(Output& Out, std::string_view Text, AppendPiece AppendOne) {
    do {
        const std::size_t end = PieceEnd(Text, kPiece);
        AppendOne(Out.Buffer(), Text.substr(0, end));
        Text.remove_prefix(end);
        Out.WriteFullBlocks();
    } while (!Text.empty());
}

void WriteVisible(Output& Out, std::string_view Text) {
    if (ShowsAsItIs(Text)) {
        WritePieces(Out, Text, [](fmt::memory_buffer& Buffer, std::string_view Piece) {
            Append(Buffer, Piece);
        });
        return;
    }
    Out.Buffer().push_back('"');
    WritePieces(Out, Text, AppendEscaped);
    Out.Buffer().push_back('"');
}

void WriteJsonString(Output& Out, std::string_view Text) {
    fmt::memory_buffer& buffer = Out.Buffer();
    // Most texts are a piece of their own, and most of the rows' References empty.
    if (Text.empty()) {
        Append(buffer, std::string_view("\"\""));
        return;
    }
    buffer.push_back('"');
    if (Text.size() <= kPiece) {
        AppendJsonCharacters(buffer, Text);
        Out.WriteFullBlocks();
    } else {
        WritePieces(Out, Text, AppendJsonCharacters);
    }
    buffer.push_back('"');
}

void WriteWhere(Output& Out, const Origin& Where) {
    const auto out = fmt::appender(Out.Buffer());
    switch (Where.kind) {
    case Origin::Kind::Argument:
        fmt::format_to(out, FMT_COMPILE("arg:{}"), Where.number);
        return;
    case Origin::Kind::File:
        WriteVisible(Out, Where.file);
        fmt::format_to(out, FMT_COMPILE(":{}"), Where.number);
        return;
    case Origin::Kind::Process:
        fmt::format_to(out, FMT_COMPILE("pid:{}"), Where.number);
        return;
    }
}

constexpr std::string_view kIndent = "          ";

// grep's colour for what matched for the watched names, and green for their References.
constexpr std::string_view kNameColour = "\x1b[01;31m";
constexpr std::string_view kReferenceColour = "\x1b[01;32m";
constexpr std::string_view kColourEnd = "\x1b[m";

// Writes `Text` as shown, set off in `Start` when colour is on.
void WriteHighlighted(Output& Out, std::string_view Text, Colour Colour, std::string_view Start) {
    if (Colour == Colour::Off || Text.empty()) {
        WriteVisible(Out, Text);
        return;
    }
    Append(Out.Buffer(), Start);
    WriteVisible(Out, Text);
    Append(Out.Buffer(), kColourEnd);
}

// Calls `Write` with each field of a process's report, in the order of its JSON object, with the
// field's name; the control group's path only where `WithCgroup`.
template <typename WriteField>
void ForEachField(const ProcessFields& Process, bool WithCgroup, WriteField Write) {
    Write("ppid", Process.parent);
    Write("uid", Process.uid);
    Write("user", Process.user);
    Write("exe", Process.executable);
    Write("time", Process.time);
    if (WithCgroup)
        Write("cgroup", Process.cgroup);
    Write("container", Process.container);
}

// A field's value: a number as it is, a text as `WriteText` writes it, `Unknown` for nothing.
template <typename Value, typename WriteText>
void WriteValue(Output& Out, const std::optional<Value>& Field, std::string_view Unknown,
                WriteText Text) {
    if (!Field)
        Append(Out.Buffer(), Unknown);
    else if constexpr (std::is_same_v<Value, std::string>)
        Text(Out, *Field);
    else
        fmt::format_to(fmt::appender(Out.Buffer()), FMT_COMPILE("{}"), *Field);
}

// A process's fields one a line, a dash for what is unknown.
void WriteProcessRows(Output& Out, const ProcessFields& Process) {
    ForEachField(Process, true, [&](std::string_view Name, const auto& Field) {
        fmt::format_to(fmt::appender(Out.Buffer()), FMT_COMPILE("\n{:<10}"), Name);
        WriteValue(Out, Field, "-", WriteVisible);
    });
}

// The same fields after the match fields, each after a tab, empty when unknown.
void WriteProcessFields(Output& Out, const ProcessFields& Process) {
    ForEachField(Process, false, [&](std::string_view, const auto& Field) {
        Out.Buffer().push_back('\t');
        WriteValue(Out, Field, "", WriteVisible);
    });
}

void WriteJsonProcess(Output& Out, const ProcessFields& Process) {
    ForEachField(Process, true, [&](std::string_view Name, const auto& Field) {
        fmt::format_to(fmt::appender(Out.Buffer()), FMT_COMPILE(",\"{}\":"), Name);
        WriteValue(Out, Field, "null", WriteJsonString);
    });
}

// Items one a line in brackets, the first beside the title; a dash for none.
// `Title` is given padded to the width of the titles' column.
void WriteItems(Output& Out, std::string_view Title, const Watch::Texts& Items) {
    fmt::memory_buffer& buffer = Out.Buffer();
    Append(buffer, Title);
    if (Items.empty())
        Append(buffer, std::string_view("-\n"));
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (i > 0)
            Append(buffer, kIndent);
        buffer.push_back('[');
        WriteVisible(Out, Items[i]);
        Append(buffer, std::string_view("]\n"));
    }
}

// `Field` is the list's key as JSON writes it, from the comma before it to the bracket after it.
void WriteJsonList(Output& Out, std::string_view Field, const Watch::Texts& Items) {
    fmt::memory_buffer& buffer = Out.Buffer();
    Append(buffer, Field);
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (i > 0)
            buffer.push_back(',');
        WriteJsonString(Out, Items[i]);
    }
    buffer.push_back(']');
}

// What follows a row's name, for each mode: the window's word and what a script tests.
std::string_view JsonModeFields(MatchMode Mode) {
    switch (Mode) {
    case MatchMode::No:
        return R"(,"mode":"NO","matched":false,"exact":false,"reference":)";
    case MatchMode::Exact:
        return R"(,"mode":"True","matched":true,"exact":true,"reference":)";
    case MatchMode::IgnoringCase:
        return R"(,"mode":"False","matched":true,"exact":false,"reference":)";
    case MatchMode::Unset:
        break;
    }
    return R"(,"mode":null,"matched":false,"exact":false,"reference":)";
}

// The key of a list's rows as JSON writes it, from the comma before it to the bracket after it.
std::string_view JsonRowsField(ListKind Kind) {
    switch (Kind) {
    case ListKind::Param:
        return R"(,"paramWatch":[)";
    case ListKind::Switch:
        return R"(,"switchWatch":[)";
    case ListKind::Option:
        break;
    }
    return R"(,"optionWatch":[)";
}

// `Names` are the rows' objects up to their names, as JsonFormat lays them out.
void WriteJsonRows(Output& Out, ListKind Kind, const WatchList& List,
                   const std::vector<std::string>& Names) {
    fmt::memory_buffer& buffer = Out.Buffer();
    Append(buffer, JsonRowsField(Kind));
    const std::vector<WatchRow>& rows = List.Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const WatchRow& row = rows[i];
        if (i > 0)
            buffer.push_back(',');
        Append(buffer, Names[i]);
        Append(buffer, JsonModeFields(List.ModeOf(row)));
        WriteJsonString(Out, row.reference);
        buffer.push_back('}');
    }
    buffer.push_back(']');
}

} // namespace

std::string_view KindWord(ListKind Kind) {
    switch (Kind) {
    case ListKind::Param:
        return "param";
    case ListKind::Switch:
        return "switch";
    case ListKind::Option:
        break;
    }
    return "option";
}

// What does not change from line to line is laid out once: each row's list and watched name,
// padded to the column of the modes, and the modes padded to the column of the References.
TableFormat::TableFormat(const Watch& Watch, Colour Colour) : colour_(Colour) {
    std::size_t nameColumn = std::string_view("watched").size();
    for (const ListKind kind : kListKinds)
        for (const WatchRow& row : Watch.List(kind).Rows())
            nameColumn = std::max(nameColumn, VisibleWidth(row.name));
    nameColumn += 2;

    for (const ListKind kind : kListKinds) {
        std::vector<RowLabel>& labels = labels_[static_cast<std::size_t>(kind)];
        for (const WatchRow& row : Watch.List(kind).Rows()) {
            const std::string shown = Visible(row.name);
            const std::size_t pad = nameColumn - std::min(nameColumn, VisibleWidth(row.name));
            std::string padded = fmt::format("{:<8}{}{:{}}", KindWord(kind), shown, "", pad);
            std::string matched = Colour == Colour::Off
                                      ? padded
                                      : fmt::format("{:<8}{}{}{}{:{}}", KindWord(kind), kNameColour,
                                                    shown, kColourEnd, "", pad);
            labels.push_back({fmt::format("{:<8}{}", KindWord(kind), shown), std::move(padded),
                              std::move(matched)});
        }
    }
    header_ = fmt::format("\n{:<8}{:<{}}{:<7}reference\n", "list", "watched", nameColumn, "mode");
    for (const MatchMode mode : {MatchMode::No, MatchMode::Exact, MatchMode::IgnoringCase})
        paddedModes_[static_cast<std::size_t>(mode)] = fmt::format("{:<7}", ModeWord(mode));
}

void TableFormat::Write(const Origin& Where, std::string_view Line, const Watch& Watch,
                        Output& Out) {
    fmt::memory_buffer& buffer = Out.Buffer();
    if (!first_)
        buffer.push_back('\n');
    first_ = false;
    Append(buffer, std::string_view("where     "));
    WriteWhere(Out, Where);
    if (Where.process)
        WriteProcessRows(Out, *Where.process);
    Append(buffer, std::string_view("\nline      ["));
    WriteVisible(Out, Line);
    Append(buffer, std::string_view("]\n"));
    WriteItems(Out, "entries   ", Watch.Entries());
    WriteItems(Out, "params    ", Watch.Params());
    WriteItems(Out, "switches  ", Watch.Switches());

    Append(buffer, header_);
    for (const ListKind kind : kListKinds) {
        const WatchList& list = Watch.List(kind);
        const std::vector<RowLabel>& labels = labels_[static_cast<std::size_t>(kind)];
        for (std::size_t i = 0; i < list.Rows().size(); ++i) {
            const WatchRow& row = list.Rows()[i];
            const RowLabel& label = labels[i];
            const MatchMode mode = list.ModeOf(row);
            if (mode == MatchMode::Unset) {
                Append(buffer, label.bare);
            } else {
                Append(buffer, mode == MatchMode::No ? label.padded : label.matched);
                if (row.reference.empty()) {
                    Append(buffer, ModeWord(mode));
                } else {
                    Append(buffer, paddedModes_[static_cast<std::size_t>(mode)]);
                    WriteHighlighted(Out, row.reference, colour_, kReferenceColour);
                }
            }
            buffer.push_back('\n');
        }
    }
    Out.WriteFullBlocks();
}

JsonFormat::JsonFormat(const Watch& Watch) {
    for (const ListKind kind : kListKinds)
        for (const WatchRow& row : Watch.List(kind).Rows()) {
            Output name(Output::kInMemory);
            Append(name.Buffer(), std::string_view("{\"name\":"));
            WriteJsonString(name, row.name);
            names_[static_cast<std::size_t>(kind)].push_back(fmt::to_string(name.Buffer()));
        }
}

void JsonFormat::Write(const Origin& Where, std::string_view Line, const Watch& Watch,
                       Output& Out) const {
    fmt::memory_buffer& buffer = Out.Buffer();
    switch (Where.kind) {
    case Origin::Kind::Argument:
        fmt::format_to(fmt::appender(buffer), FMT_COMPILE("{{\"argument\":{}"), Where.number);
        break;
    case Origin::Kind::File:
        Append(buffer, std::string_view("{\"file\":"));
        WriteJsonString(Out, Where.file);
        fmt::format_to(fmt::appender(buffer), FMT_COMPILE(",\"line_number\":{}"), Where.number);
        break;
    case Origin::Kind::Process:
        fmt::format_to(fmt::appender(buffer), FMT_COMPILE("{{\"pid\":{}"), Where.number);
        if (Where.process)
            WriteJsonProcess(Out, *Where.process);
        break;
    }
    Append(buffer, std::string_view(",\"line\":"));
    WriteJsonString(Out, Line);
    WriteJsonList(Out, ",\"entries\":[", Watch.Entries());
    WriteJsonList(Out, ",\"params\":[", Watch.Params());
    WriteJsonList(Out, ",\"switches\":[", Watch.Switches());
    for (const ListKind kind : kListKinds)
        WriteJsonRows(Out, kind, Watch.List(kind), names_[static_cast<std::size_t>(kind)]);
    Append(buffer, std::string_view("}\n"));
    Out.WriteFullBlocks();
}

void WriteMatch(const Origin& Where, const Match& Event, Colour Colour, Output& Out) {
    fmt::memory_buffer& buffer = Out.Buffer();
    WriteWhere(Out, Where);
    buffer.push_back('\t');
    Append(buffer, KindWord(Event.kind));
    buffer.push_back('\t');
    WriteHighlighted(Out, Event.name, Colour, kNameColour);
    Append(buffer, std::string_view(Event.exact ? "\texact\t" : "\tignore-case\t"));
    WriteHighlighted(Out, Event.reference, Colour, kReferenceColour);
    if (Where.process)
        WriteProcessFields(Out, *Where.process);
    buffer.push_back('\n');
    Out.WriteFullBlocks();
}

std::string WhereText(const Origin& Where) {
    Output where(Output::kInMemory);
    WriteWhere(where, Where);
    return fmt::to_string(where.Buffer());
}
