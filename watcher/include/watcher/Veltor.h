// SPDX-License-Identifier: MIT
#pragma once

/// \file
/// TVeltor watches a command line: it breaks the line into entries, sorts them into parameters and
/// switches, and raises an event for every found item that is a watched name, or a watched name
/// followed by `=` or `:` and a sub-value, the Reference.
///
/// What a user must know:
/// - Case is ignored as the C library's locale (its LC_CTYPE, whether set by `setlocale` or by the
///   calling thread's `uselocale`) has it at the time of each evaluation.
/// - A component is used by one thread at a time; different components may be used by different
///   threads at once.
/// - The watch lists are public and may change at any time, so each evaluation first compares
///   every byte of every name with the copy it prepared them from, and prepares them again when
///   one differs: about what comparing each name with memcmp costs (`BM_ListCheck` beside
///   `BM_ListCheckFloor` in bench/LineBench.cpp), which grows with the names and, with many,
///   outweighs a short line. A program with many names that do not change prepares them once
///   for the engine instead (Engine.h), which also passes each match as views.
/// - Handlers run inside the evaluation that raised their events. What a handler does to the watch
///   lists, to `ParamString` or to the events takes effect from the next evaluation on: a handler
///   that rebinds an event does not change the handler of the evaluation that is running.
/// - A handler must not destroy the component that raised its event, nor start another evaluation
///   of it (that throws std::logic_error); an exception from a handler ends the evaluation there,
///   and the found lists keep what was classified.
/// - A handler may read the found lists but never changes them: the running evaluation walks them
///   as they are, and what it does when they change under it is undefined.
/// - The program's own arguments are those the process received, whatever `main` does to `argv`,
///   when the library is linked to the program. A library that the program loads with `dlopen`
///   after `main` has started cannot know them: it reads `argv` as it stands when it is loaded,
///   cut where `main` cut it and scrubbed where `main` scrubbed it, up to the first null entry.

#include <watcher/Component.h>
#include <watcher/Export.h>
#include <watcher/Types.h>

#include <memory>
#include <string_view>

namespace watcher {

/// The command-line watcher component; see Veltor.h for what a user must know.
/// Examples: \ref line/main.cpp, \ref consumer/main.cpp and \ref redact/main.cpp.
class WATCHER_EXPORT TVeltor : public TComponent {
public:
    /// Empty lists, no handlers, `useProgramParams` true; nothing is evaluated yet.
    explicit TVeltor(TComponent* Owner = nullptr);
    ~TVeltor() override;

    /// Names of parameters to watch for.
    TStringList ParamWatch;
    /// Names of switches to watch for, written without their `-` or `/`.
    TStringList SwitchWatch;
    /// Raised for every (found parameter, watched name) pair that matches; skipped when empty.
    TParamMatch OnParamMatch;
    /// Raised for every (found switch, watched name) pair that matches; skipped when empty.
    TSwitchMatch OnSwitchMatch;
    /// When true, an evaluation first refills `ParamString` from the program's own arguments: the
    /// full path of the executable, then each argument, enclosed as ArgumentEntries() encloses it.
    /// Example: \ref consumer/main.cpp.
    bool useProgramParams = true;
    /// The broken-up command line; entry 0 is the program itself and is never classified.
    /// Example: \ref line/main.cpp.
    TStringList ParamString;

    /// The parameters found by the last evaluation, in entry order. Read-only, handlers included.
    /// Example: \ref consumer/main.cpp.
    const TStringList& FoundParams() const;
    /// The switches found by the last evaluation, in entry order, without their `-` or `/`.
    /// Read-only, handlers included.
    /// Example: \ref consumer/main.cpp.
    const TStringList& FoundSwitches() const;

    /// During a handler of this component's events: the entries of `ParamString` that the matched
    /// item was made of (a quoted group spans several), so that a handler can tell which entries
    /// to hide. Throws std::logic_error outside a handler, and when a handler of the evaluation
    /// changed `ParamString` so that it no longer holds that item; after such a change the span
    /// is of the item that now stands in the matched one's place.
    /// Example: \ref redact/main.cpp.
    TEntrySpan MatchedEntries() const;

    /// Sets `useProgramParams` to false, replaces `ParamString` with the entries of `Line` and
    /// evaluates them. Events are raised before it returns, parameters first. Throws
    /// std::logic_error when called from a handler of this component's own events.
    /// Example: \ref line/main.cpp.
    void Execute_LINE(std::string_view Line);

    /// Evaluates the stored `ParamString`, or the program's arguments when `useProgramParams` is
    /// true. Throws std::logic_error when called from a handler of this component's own events.
    /// Example: \ref consumer/main.cpp.
    void SettingsLoaded() override;

private:
    WATCHER_NO_EXPORT void Evaluate(bool Classify);
    WATCHER_NO_EXPORT void RefuseReentry() const;

    struct Kept;
    std::unique_ptr<Kept> kept_;
    TStringList foundParams_;
    TStringList foundSwitches_;
    bool evaluating_ = false;
};

} // namespace watcher
