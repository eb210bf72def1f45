// SPDX-License-Identifier: MIT
#pragma once

/// \file
/// The engine beneath TVeltor: watch lists prepared once, and evaluations of lines against them
/// that report each match as views, without copying a text.
///
/// TWatchLists holds the names and what matching needs of them; it never changes once made, so a
/// program makes it once and shares it between threads. A TWatchEvaluator holds what one
/// evaluation writes in: each thread evaluates with an evaluator of its own, made from shared
/// lists. The rules are TVeltor's (Veltor.h): the line is split into entries, the entries after
/// the first are sorted into parameters and switches, and every found item that is a watched name,
/// or a name followed by `=` or `:` and a Reference, is a match; parameter matches come before
/// switch matches, items in order and, within an item, names in list order. Watched GNU options
/// are read from the same entries by MatchOptions()' rule, and their matches come last.
///
/// \code
/// const watcher::TWatchLists lists({"Mode", "Password"}, {"Src"});
/// watcher::TWatchEvaluator evaluator(lists);
/// evaluator.Evaluate("backup Mode=full -src", [](const watcher::TMatch& m) {
///     std::printf("%.*s [%.*s]\n", int(m.nameText.size()), m.nameText.data(),
///                 int(m.reference.size()), m.reference.data());
/// });
/// \endcode
///
/// Case is ignored as the C library's locale (LC_CTYPE) in force for the thread that made the
/// lists had it when they were made: the lists keep a copy of that locale and read every line in
/// it, whatever locale the evaluating thread has in force. To match in another locale, make the
/// lists again while it is in force.

#include <watcher/Export.h>
#include <watcher/Types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace watcher {

/// Which watch list a match is of.
/// Example: \ref engine/main.cpp.
enum class TWatchKind : std::uint8_t {
    Param,  ///< a parameter: an item that begins with neither `-` nor `/`
    Switch, ///< a switch: an item that begins with `-` or `/`, matched without that character
    Option, ///< a GNU option, read from the entries as MatchOptions() reads them (OptionWatch.h)
};

/// One match. Its views stay valid until the callback returns; copy what is kept longer.
/// Example: \ref engine/main.cpp.
struct TMatch {
    TWatchKind kind;           ///< the list of the watched name
    std::size_t name;          ///< index of the watched name in its list
    std::string_view nameText; ///< the watched name, as given
    bool caseMatch;            ///< true when the name matched with exact case
    /// What followed `Name=` or `Name:`, at most 255 characters; for an option, its whole value,
    /// empty when it has none.
    std::string_view reference;
    /// The first entry the item was made of (entry 0 is the program); for an option, the entry
    /// that holds `--NAME` or `-N`.
    std::size_t firstEntry;
    /// The last; more than `firstEntry` for a quoted group, and for an option whose value is the
    /// next entry.
    std::size_t lastEntry;
    /// Where the item lies in the line, in bytes from its start: from its first character to past
    /// its last. An item of one entry is `line.substr(begin, end - begin)`; a quoted group joined
    /// from several entries covers the separators between them as well, and its text differs. An
    /// option covers its entry from the `-` on, and its value.
    std::size_t begin;
    std::size_t end; ///< see `begin`
};

/// What a callback returns to go on with the evaluation (`true`) or to stop it (`false`).
using TMatchSink = bool (*)(void* Context, const TMatch& Match);

/// The watch lists, prepared once: the names upper-cased in the locale in force now, indexed for
/// look-up, and the bytes that a line must hold to match any of them. Immutable once made, and
/// cheap to copy (copies share the preparation), so any number of threads may use one.
/// Example: \ref engine/main.cpp.
class WATCHER_EXPORT TWatchLists {
public:
    /// Lists with no names, which match nothing.
    TWatchLists();
    /// Prepares `Params` and `Switches`, names written without their `-` or `/`, and the GNU
    /// option names `Options`, written without their `--` or `-`, in the locale in force for the
    /// calling thread. Duplicates and empty names are allowed, as in TVeltor and MatchOptions().
    TWatchLists(TStringList Params, TStringList Switches, TStringList Options = {});
    ~TWatchLists();
    /// A copy shares the preparation; nothing is prepared again.
    /// @{
    TWatchLists(const TWatchLists&);
    TWatchLists& operator=(const TWatchLists&);
    TWatchLists(TWatchLists&&) noexcept;
    TWatchLists& operator=(TWatchLists&&) noexcept;
    /// @}

    /// The names of parameters, as given.
    const TStringList& Params() const;
    /// The names of switches, as given.
    const TStringList& Switches() const;
    /// The names of GNU options, as given.
    const TStringList& Options() const;

    /// Where in `Text`, lines joined by line feeds, the first line that may hold a match is: an
    /// offset into that line, or `std::string_view::npos` when none may. Every line before it is
    /// one that an evaluation in TScope::MatchesOnly passes over, so a reader of many lines looks
    /// at a whole buffer at once and splits only the lines from there on, as grep looks for its
    /// pattern in a buffer before it looks for the line around it. A line that has a match is
    /// never passed over; one that has none may still be found.
    std::size_t FindPossibleMatch(std::string_view Text) const;

    /// What the engine keeps prepared; only the engine reads it.
    struct Prepared;

private:
    friend class TWatchEvaluator;
    std::shared_ptr<const Prepared> prepared_;
};

/// What the caller wants of an evaluation besides the matches.
/// Example: \ref engine/main.cpp.
enum class TScope : std::uint8_t {
    /// The matches alone: a line in which no item can begin with two bytes that a watched name's
    /// first two characters could begin with, in any case of the locale, is passed over without
    /// being split, and `Entries()` is then left empty.
    MatchesOnly,
    /// The matches, and the line's entries in `Entries()` afterwards: every line is split.
    Entries,
    /// The matches, the entries, and every found item in `FoundParams()` and `FoundSwitches()`
    /// afterwards, as TVeltor finds them: every line is split and sorted.
    Items,
};

/// Evaluates lines against shared watch lists. It holds the scratch buffers that evaluations write
/// over, so that a thread keeps one and evaluates line after line without allocating; it is used
/// by one thread at a time. Its lists are shared, never copied.
/// Example: \ref engine/main.cpp.
class WATCHER_EXPORT TWatchEvaluator {
public:
    /// An evaluator of lines against `Lists`, which it shares; its buffers are empty until the
    /// first evaluation.
    explicit TWatchEvaluator(TWatchLists Lists);
    ~TWatchEvaluator();
    /// An evaluator moves with its buffers; it is not copied, since a thread keeps its own.
    /// @{
    TWatchEvaluator(TWatchEvaluator&&) noexcept;
    TWatchEvaluator& operator=(TWatchEvaluator&&) noexcept;
    /// @}

    /// The lists it evaluates against.
    const TWatchLists& Lists() const;

    /// Evaluates `Line`, calling `Sink(Context, match)` for each match in order until it returns
    /// false. Returns false when the sink stopped the evaluation, true otherwise. The sink must not
    /// evaluate with this evaluator.
    /// Example: \ref engine/main.cpp.
    bool Evaluate(std::string_view Line, TMatchSink Sink, void* Context,
                  TScope Scope = TScope::MatchesOnly);

    /// The same with any callable taking `const TMatch&`: one that returns `bool` stops the
    /// evaluation by returning false, one that returns nothing sees every match.
    /// Example: \ref engine/main.cpp.
    template <typename Handler>
    bool Evaluate(std::string_view Line, Handler&& OnMatch, TScope Scope = TScope::MatchesOnly) {
        using Callable = std::remove_reference_t<Handler>;
        const TMatchSink sink = [](void* Context, const TMatch& Match) -> bool {
            Callable& handler = *static_cast<Callable*>(Context);
            if constexpr (std::is_void_v<std::invoke_result_t<Callable&, const TMatch&>>) {
                handler(Match);
                return true;
            } else {
                return static_cast<bool>(handler(Match));
            }
        };
        return Evaluate(Line, sink,
                        const_cast<void*>(static_cast<const void*>(std::addressof(OnMatch))),
                        Scope);
    }

    /// Whether the last evaluation passed its line over, unsplit, because no match could be in it.
    bool PassedOver() const;

    /// The entries of the last line evaluated with TScope::Entries or TScope::Items, as views of
    /// that line: valid while the line is, until the next evaluation.
    const std::vector<std::string_view>& Entries() const;
    /// The parameters found in the last line evaluated with TScope::Items, in order, as views of
    /// that line, or, for a quoted group joined from several entries, of the evaluator's copy of
    /// it: valid while the line is, until the next evaluation; as TVeltor::FoundParams() holds
    /// them.
    const std::vector<std::string_view>& FoundParams() const;
    /// The switches found likewise, without their `-` or `/`, as TVeltor::FoundSwitches() holds
    /// them.
    const std::vector<std::string_view>& FoundSwitches() const;

    /// The scratch buffers; only the engine reads them.
    struct Scratch;

private:
    WATCHER_NO_EXPORT bool MatchOptions(std::string_view Line, const TWatchLists::Prepared& Lists,
                                        TMatchSink Sink, void* Context);

    TWatchLists lists_;
    std::unique_ptr<Scratch> scratch_;
};

} // namespace watcher
