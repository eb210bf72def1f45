// SPDX-License-Identifier: MIT
#pragma once

#include <watcher/Types.h>

#include <string>
#include <string_view>

namespace watcher {

// SplitLine and then ClassifyEntries, in one pass over the words of `Line`: each entry is
// classified as soon as it is split, and each item is copied straight from the line, where as many
// bytes as a piece takes can be read however short the word (ReusedList.h); a group is copied from
// `Group`, where it was joined. Walking the entries once rather than twice is the quicker
// (`BM_SplitAndClassify` beside `BM_SplitThenClassify` in bench/LineBench.cpp). `Line` must not
// view one of `Entries`.
void SplitAndClassify(std::string_view Line, TStringList& Entries, TStringList& Params,
                      TStringList& Switches, std::string& Group);

} // namespace watcher
