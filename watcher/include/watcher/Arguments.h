// SPDX-License-Identifier: MIT
#pragma once

// How a program's arguments become the entries of `ParamString`.

#include <watcher/Export.h>
#include <watcher/Types.h>

namespace watcher {

// One entry per argument, in order. An argument that is empty, holds a blank or a tab, or begins
// with a double quote is enclosed in double quotes, so that classifying the entries gives back
// every argument exactly as it was passed.
WATCHER_EXPORT TStringList ArgumentEntries(const TStringList& Arguments);

} // namespace watcher
