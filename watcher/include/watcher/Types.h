// SPDX-License-Identifier: MIT
#pragma once

/// \file
/// The list and event types that the component and each of its steps share.

#include <watcher/LanguageStandard.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

/// The command-line watcher: the component TVeltor, its base TComponent, and the rule by which
/// arguments become entries.
namespace watcher {

/// An ordered list of texts: keeps insertion order, accepts duplicates and empty texts.
/// Example: \ref line/main.cpp.
using TStringList = std::vector<std::string>;

class TVeltor;

/// Where a found item lies among the entries of `ParamString`, both ends included.
/// Example: \ref redact/main.cpp.
struct TEntrySpan {
    std::size_t first; ///< the item's first entry
    std::size_t last;  ///< its last entry: `first`, but for a quoted group that spans several
};

/// A parameter matched the watched name `Param`: exactly when `CaseMatch`, otherwise only with case
/// ignored. `Reference` is what followed `Param=` or `Param:`, at most 255 characters, or empty.
/// `Sender` is the component that raised the event.
/// Example: \ref line/main.cpp.
using TParamMatch =
    std::function<void(TVeltor* Sender, bool CaseMatch, std::string Param, std::string Reference)>;
/// The same for a switch; `ParamSwitch` is the watched name, written without its `-` or `/`.
/// Example: \ref line/main.cpp.
using TSwitchMatch = std::function<void(TVeltor* Sender, bool CaseMatch, std::string ParamSwitch,
                                        std::string Reference)>;

} // namespace watcher
