// SPDX-License-Identifier: MIT
#include "report/Redaction.h"

#include <algorithm>
#include <string>

void Redaction::HideItem(const std::vector<std::string_view>& Entries, watcher::TEntrySpan Span) {
    for (std::size_t i = Span.first; i <= Span.last; ++i) {
        const std::size_t separator = Entries[i].find_first_of("=:");
        if (separator == std::string_view::npos)
            continue;
        HideFrom(i, separator + 1);
        for (std::size_t rest = i + 1; rest <= Span.last; ++rest)
            HideFrom(rest, 0);
        return;
    }
}

void Redaction::HideFrom(std::size_t Entry, std::size_t From) {
    settled_ = settled_ && (parts_.empty() || parts_.back().entry < Entry);
    parts_.push_back({Entry, From});
}

void Redaction::Settle() {
    if (settled_)
        return;
    std::sort(parts_.begin(), parts_.end(), [](const Part& A, const Part& B) {
        return A.entry != B.entry ? A.entry < B.entry : A.from < B.from;
    });
    parts_.erase(std::unique(parts_.begin(), parts_.end(),
                             [](const Part& A, const Part& B) { return A.entry == B.entry; }),
                 parts_.end());
    settled_ = true;
}

bool Redaction::Touches(watcher::TEntrySpan Span) {
    Settle();
    const auto part =
        std::lower_bound(parts_.begin(), parts_.end(), Span.first,
                         [](const Part& P, std::size_t Entry) { return P.entry < Entry; });
    return part != parts_.end() && part->entry <= Span.last;
}

void Redaction::Apply(watcher::TStringList& Entries) {
    Settle();
    for (const Part& part : parts_) {
        std::string& entry = Entries[part.entry];
        // The quotes at either end say how the entry groups with others; they are kept.
        const std::size_t from = part.from == 0 && entry.starts_with('"') ? 1 : part.from;
        const std::size_t end =
            entry.size() > from && entry.ends_with('"') ? entry.size() - 1 : entry.size();
        if (from < end)
            entry.replace(from, end - from, kHidden);
    }
}
