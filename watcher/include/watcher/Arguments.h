// SPDX-License-Identifier: MIT
#pragma once

/// \file
/// How a program's arguments become the entries of `ParamString`.

#include <watcher/Export.h>
#include <watcher/Types.h>

#include <string_view>

namespace watcher {

/// One entry per argument, in order. An argument that is empty, holds a blank or a tab, or begins
/// with a double quote is enclosed in double quotes, so that classifying the entries gives back
/// every argument exactly as it was passed.
/// Example: \ref options/main.cpp.
WATCHER_EXPORT TStringList ArgumentEntries(const TStringList& Arguments);

/// The arguments of a process as the kernel keeps them (`/proc/PID/cmdline`): each ended by a NUL
/// byte, the last one's possibly left out by a process that rewrote its arguments. Entry 0 is the
/// word the program was started by, not its path. Nothing but the NUL separates: blanks, quotes
/// and backslashes are the arguments' own.
/// Example: \ref options/main.cpp.
WATCHER_EXPORT TStringList SplitNulSeparated(std::string_view Text);

/// SplitNulSeparated by its first name, kept for the programs built against it.
/// \deprecated The name suggested a shell's command line, which this does not split: use
/// SplitNulSeparated.
[[deprecated("use SplitNulSeparated")]] WATCHER_EXPORT TStringList
SplitCommandLine(std::string_view Text);

} // namespace watcher
