// SPDX-License-Identifier: MIT
#include "report/Journal.h"

#include <fmt/format.h>

#include <cerrno>
#include <system_error>

#include <unistd.h>

#if WATCH_LINE_JOURNAL
#include <sys/uio.h>
#include <systemd/sd-journal.h>
#endif

bool JournalBuiltIn() {
    return WATCH_LINE_JOURNAL != 0;
}

void ExpectJournal() {
    constexpr const char* kSocket = "/run/systemd/journal/socket";
    if (access(kSocket, W_OK) != 0)
        throw std::system_error(errno, std::generic_category(),
                                std::string("the journal's socket ") + kSocket);
}

void SendJournalEntry(int Priority, const JournalFields& Fields, std::string_view Long) {
#if WATCH_LINE_JOURNAL
    const std::string priority = fmt::format("PRIORITY={}", Priority);
    const std::string_view identifier = "SYSLOG_IDENTIFIER=watch-line";
    std::vector<iovec> parts;
    parts.reserve(Fields.size() + 3);
    const auto add = [&](std::string_view Field) {
        parts.push_back({const_cast<char*>(Field.data()), Field.size()});
    };
    add(priority);
    add(identifier);
    for (const std::string& field : Fields)
        add(field);
    if (!Long.empty())
        add(Long);
    if (const int error = sd_journal_sendv(parts.data(), static_cast<int>(parts.size())); error < 0)
        throw std::system_error(-error, std::generic_category(), "the journal");
#else
    static_cast<void>(Priority);
    static_cast<void>(Fields);
    static_cast<void>(Long);
    throw std::system_error(std::make_error_code(std::errc::function_not_supported), "the journal");
#endif
}

void SendJournalMessage(int Priority, std::string_view Message) {
    SendJournalEntry(Priority, {fmt::format("MESSAGE={}", Message)});
}
