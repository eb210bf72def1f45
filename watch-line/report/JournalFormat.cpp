// SPDX-License-Identifier: MIT
#include "report/JournalFormat.h"

#include "report/Journal.h"
#include "report/Text.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <type_traits>

#include <syslog.h>

namespace {

// Enough of the line for a summary that reads in one row of `journalctl`; the whole line is in
// WATCH_LINE_JSON.
constexpr std::size_t kSummaryBytes = 160;

std::string Summary(std::string_view Where, ListKind Kind, std::string_view Name, bool Exact,
                    std::string_view Reference, std::string_view Line) {
    std::string summary = fmt::format("{}: {} {} matched{}", Where, KindWord(Kind), Visible(Name),
                                      Exact ? "" : " ignoring case");
    if (!Reference.empty())
        summary += fmt::format(", Reference {}", Visible(Reference));
    const std::size_t end = PieceEnd(Line, kSummaryBytes);
    summary +=
        fmt::format(", in {}{}", Visible(Line.substr(0, end)), end < Line.size() ? "..." : "");
    return summary;
}

template <typename Value>
void AddField(JournalFields& Fields, std::string_view Name, const std::optional<Value>& Field) {
    if (!Field)
        return;
    if constexpr (std::is_same_v<Value, std::string>)
        Fields.push_back(fmt::format("WATCH_LINE_{}={}", Name, Visible(*Field)));
    else
        Fields.push_back(fmt::format("WATCH_LINE_{}={}", Name, *Field));
}

void AddProcessFields(JournalFields& Fields, const Origin& Where) {
    if (Where.kind != Origin::Kind::Process)
        return;
    Fields.push_back(fmt::format("WATCH_LINE_PID={}", Where.number));
    if (!Where.process)
        return;
    const ProcessFields& process = *Where.process;
    AddField(Fields, "PPID", process.parent);
    AddField(Fields, "UID", process.uid);
    AddField(Fields, "USER", process.user);
    AddField(Fields, "EXECUTABLE", process.executable);
    AddField(Fields, "TIME", process.time);
    AddField(Fields, "CGROUP", process.cgroup);
    AddField(Fields, "CONTAINER", process.container);
}

} // namespace

void JournalFormat::Add(const Match& Event) {
    std::string key = std::string(KindWord(Event.kind)) + ":";
    key += Event.name;
    const auto [at, added] = at_.try_emplace(std::move(key), found_.size());
    if (added) {
        found_.push_back(
            {Event.kind, Event.exact, std::string(Event.name), std::string(Event.reference)});
        return;
    }
    Found& found = found_[at->second];
    found.exact = Event.exact;
    found.reference = Event.reference;
}

void JournalFormat::Write(const Origin& Where, std::string_view Line, const Watch& Watch,
                          const JsonFormat& Json) {
    fmt::memory_buffer& json = json_.Buffer();
    json.clear();
    Append(json, std::string_view("WATCH_LINE_JSON="));
    Json.Write(Where, Line, Watch, json_);
    // The JSON line's own line feed is no part of the field.
    json.resize(json.size() - 1);
    const std::string where = WhereText(Where);
    for (const Found& found : found_) {
        JournalFields fields{
            "MESSAGE=" + Summary(where, found.kind, found.name, found.exact, found.reference, Line),
            "WATCH_LINE_WHERE=" + where,
            fmt::format("WATCH_LINE_KIND={}", KindWord(found.kind)),
            "WATCH_LINE_NAME=" + Visible(found.name),
            fmt::format("WATCH_LINE_EXACT={}", found.exact),
            "WATCH_LINE_REFERENCE=" + Visible(found.reference),
        };
        AddProcessFields(fields, Where);
        SendJournalEntry(LOG_WARNING, fields, std::string_view(json.data(), json.size()));
    }
    found_.clear();
    at_.clear();
    // A long line's JSON is not kept for the lines after it.
    if (json.capacity() > std::size_t{1} << 20)
        json_ = Output(Output::kInMemory);
}
