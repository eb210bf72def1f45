// SPDX-License-Identifier: MIT
#pragma once

#include <watcher/Types.h>

namespace watcher {

// The running program's command line as entries: first the full path of its executable file, then
// each argument as the process received it, whatever `main` has done with `argv` since; in a
// library loaded after `main` has started, as `argv` stood when it was loaded. An argument that is
// empty, holds a blank or a tab, or begins with a double quote is enclosed in double quotes, so
// that classifying the entries gives back every argument exactly as passed.
TStringList ProgramArguments();

} // namespace watcher
