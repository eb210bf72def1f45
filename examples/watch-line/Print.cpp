#include "Print.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Tabs and line breaks inside an entry would tear the table apart.
std::string Visible(std::string_view Text) {
    std::string out;
    for (const char c : Text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else
            out += c;
    }
    return out;
}

// Columns are counted in UTF-8 characters, so names with accents stay aligned.
std::size_t Width(std::string_view Text) {
    return static_cast<std::size_t>(std::count_if(Text.begin(), Text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void Cell(std::ostream& Out, const std::string& Text, std::size_t Columns) {
    Out << Text << std::string(Columns - std::min(Columns, Width(Text)), ' ');
}

void PrintItems(std::ostream& Out, const char* Title, const watcher::TStringList& Items) {
    Cell(Out, Title, 10);
    if (Items.empty())
        Out << "-\n";
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (i > 0)
            Out << std::string(10, ' ');
        Out << '[' << Visible(Items[i]) << "]\n";
    }
}

} // namespace

void PrintText(const Report& Report, std::ostream& Out) {
    Out << "line      [" << Visible(Report.line) << "]\n";
    PrintItems(Out, "entries", Report.entries);
    PrintItems(Out, "params", Report.params);
    PrintItems(Out, "switches", Report.switches);

    struct Row {
        const char* list;
        std::string name, mode, reference;
    };
    std::vector<Row> rows{{"list", "watched", "mode", "reference"}};
    for (const WatchRow& r : Report.paramRows)
        rows.push_back({"param", Visible(r.name), r.mode, Visible(r.reference)});
    for (const WatchRow& r : Report.switchRows)
        rows.push_back({"switch", Visible(r.name), r.mode, Visible(r.reference)});
    std::size_t nameWidth = 0;
    for (const Row& row : rows)
        nameWidth = std::max(nameWidth, Width(row.name));

    Out << '\n';
    for (const Row& row : rows) {
        std::ostringstream line;
        Cell(line, row.list, 8);
        Cell(line, row.name, nameWidth + 2);
        Cell(line, row.mode, 7);
        line << row.reference;
        std::string text = line.str();
        text.erase(text.find_last_not_of(' ') + 1);
        Out << text << '\n';
    }
}

void PrintJson(const Report& Report, std::ostream& Out) {
    using json = nlohmann::ordered_json;
    auto rows = [](const std::vector<WatchRow>& Rows) {
        json list = json::array();
        for (const WatchRow& r : Rows)
            list.push_back({{"name", r.name},
                            {"mode", r.mode.empty() ? json() : json(r.mode)},
                            {"reference", r.reference}});
        return list;
    };
    const json report = {{"line", Report.line},
                         {"entries", Report.entries},
                         {"params", Report.params},
                         {"switches", Report.switches},
                         {"paramWatch", rows(Report.paramRows)},
                         {"switchWatch", rows(Report.switchRows)}};
    Out << report.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}
