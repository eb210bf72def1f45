// SPDX-License-Identifier: MIT
#pragma once

// What the program says besides its reports: how it follows, its figures at the end, and what went
// wrong. Each message is one line on standard error, "watch-line: " before it and every character
// that a terminal would act on or that would hide itself written as its escape, whatever text from
// outside it holds; once the journal is asked for, an entry of its own at its kind's priority.

#include <string_view>

enum class MessageKind {
    // How the program goes about its work, such as the way it follows processes.
    Mode,
    // What following saw, once at its end.
    Figures,
    // Something that could not be read or done.
    Problem,
};

// Says `Message`, the program's own words with outside text in them, best put there as `Visible`
// (report/Text.h) shows it.
void Say(MessageKind Kind, std::string_view Message);

// Writes `Lines`, whole lines with their line feeds that already begin with "watch-line: " where
// they should, to standard error, each defused as a message is: a usage error and its pointer to
// the help, which come before the journal could be asked for.
void SayLines(std::string_view Lines);

// Sends every later message to the journal instead of standard error.
void SayToJournal();
