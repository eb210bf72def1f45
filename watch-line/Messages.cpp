// SPDX-License-Identifier: MIT
#include "Messages.h"

#include "report/Journal.h"
#include "report/Text.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include <syslog.h>
#include <unistd.h>

namespace {

bool toJournal = false;

int PriorityOf(MessageKind Kind) {
    switch (Kind) {
    case MessageKind::Mode:
        return LOG_INFO;
    case MessageKind::Figures:
        return LOG_NOTICE;
    case MessageKind::Problem:
        break;
    }
    return LOG_ERR;
}

// One write, so that the lines of processes that share the descriptor do not interleave.
void WriteToStandardError(std::string_view Text) {
    for (std::size_t written = 0; written < Text.size();) {
        const ssize_t got = write(STDERR_FILENO, Text.data() + written, Text.size() - written);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        written += static_cast<std::size_t>(got);
    }
}

} // namespace

void Say(MessageKind Kind, std::string_view Message) {
    const std::string shown = Defused(Message);
    if (toJournal) {
        try {
            SendJournalMessage(PriorityOf(Kind), shown);
            return;
        } catch (const std::system_error&) {
            // A message that the journal would not take still goes where the service's are kept.
        }
    }
    WriteToStandardError("watch-line: " + shown + "\n");
}

void SayLines(std::string_view Lines) {
    std::string shown;
    for (std::size_t start = 0; start < Lines.size();) {
        const std::size_t end = std::min(Lines.find('\n', start), Lines.size());
        shown += Defused(Lines.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    WriteToStandardError(shown);
}

void SayToJournal() {
    toJournal = true;
}
