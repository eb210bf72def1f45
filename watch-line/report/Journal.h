// SPDX-License-Identifier: MIT
#pragma once

// Entries of the systemd journal, sent through its native protocol, which keeps each field whole
// whatever its length and its bytes; what goes to standard error is cut by journald into lines of
// at most its LineMax.

#include <string>
#include <string_view>
#include <vector>

// Whether this build of the program can write to the journal: it needs libsystemd.
bool JournalBuiltIn();

// Throws std::system_error unless journald is there to take entries: sd_journal_send drops them
// without a word where it is not.
void ExpectJournal();

// One entry's fields besides its priority, each "NAME=value"; the same name may come again.
using JournalFields = std::vector<std::string>;

// Sends an entry with PRIORITY `Priority` (a syslog level) and SYSLOG_IDENTIFIER watch-line, with
// `Fields` and then `Long`, one more field unless empty, which is not copied. Throws
// std::system_error when journald would not take it.
void SendJournalEntry(int Priority, const JournalFields& Fields, std::string_view Long = {});

// An entry whose MESSAGE is `Message` and nothing more of the program's own.
void SendJournalMessage(int Priority, std::string_view Message);
