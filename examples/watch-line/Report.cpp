#include "Report.h"

namespace {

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

void Show(std::vector<WatchRow>& rows, bool CaseMatch, const std::string& Name,
          const std::string& Reference) {
    for (WatchRow& row : rows) {
        if (row.mode.empty())
            row.mode = "NO";
        if (SameIgnoringAsciiCase(row.name, Name)) {
            row.mode = CaseMatch ? "True" : "False";
            row.reference = Reference;
        }
    }
}

std::vector<WatchRow> RowsFor(const watcher::TStringList& Watch) {
    std::vector<WatchRow> rows;
    for (const std::string& name : Watch)
        rows.push_back({name, {}, {}});
    return rows;
}

} // namespace

Report Analyse(std::string_view Line, const watcher::TStringList& ParamWatch,
               const watcher::TStringList& SwitchWatch) {
    Report report{std::string(Line), {}, {}, {}, RowsFor(ParamWatch), RowsFor(SwitchWatch)};
    watcher::TVeltor veltor;
    veltor.ParamWatch = ParamWatch;
    veltor.SwitchWatch = SwitchWatch;
    veltor.OnParamMatch = [&](watcher::TVeltor*, bool CaseMatch, const std::string& Param,
                              const std::string& Reference) {
        Show(report.paramRows, CaseMatch, Param, Reference);
    };
    veltor.OnSwitchMatch = [&](watcher::TVeltor*, bool CaseMatch, const std::string& ParamSwitch,
                               const std::string& Reference) {
        Show(report.switchRows, CaseMatch, ParamSwitch, Reference);
    };
    veltor.Execute_LINE(Line);
    report.entries = veltor.ParamString;
    report.params = veltor.FoundParams();
    report.switches = veltor.FoundSwitches();
    return report;
}
