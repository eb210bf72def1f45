// SPDX-License-Identifier: MIT
#include "report/Counts.h"

#include "report/Text.h"

void Counts::Write(Output& Out) const {
    for (const Tally& tally : tallies_) {
        if (tallies_.size() > 1)
            fmt::format_to(fmt::appender(Out.Buffer()), "{}:", Visible(tally.source));
        fmt::format_to(fmt::appender(Out.Buffer()), "{}\n", tally.count);
    }
}
