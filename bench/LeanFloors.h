// SPDX-License-Identifier: MIT
#pragma once

// The floors that the engine and Execute_LINE are set against: the leanest code we could write
// that gives the same results on the benchmark's lines, and no more. Both fold case in ASCII only
// and know no group of several entries, and the interface floor cuts a Reference at 255 bytes
// rather than characters: on the two mixes none of that makes a difference, which LineBench.cpp
// checks on every line before timing. They split with the library's own splitter, and the view
// floor looks names up by the library's index of short names, a batch at a time, the fastest ways
// we have, so that what they leave out is the rest of the rule: any locale, any name, any line,
// and where each item lies.

#include "LineWords.h"
#include "LocaleUpper.h"
#include "ReusedList.h"
#include "ShortNames.h"

#include <watcher/Engine.h>
#include <watcher/Veltor.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace floors {

inline char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool EqualUpper(std::string_view Text, std::string_view Upper) {
    for (std::size_t k = 0; k < Upper.size(); ++k)
        if (AsciiUpper(Text[k]) != Upper[k])
            return false;
    return true;
}

// A watch list with its names upper-cased and grouped by their first upper-case byte.
class Names {
public:
    explicit Names(const watcher::TStringList& List) : texts_(List) {
        for (std::uint32_t n = 0; n < List.size(); ++n) {
            std::string upper = List[n];
            std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
            byFirst_[static_cast<unsigned char>(upper.front())].push_back(n);
            uppers_.push_back(std::move(upper));
        }
        short_ = ShortIndex();
    }

    const std::string& Text(std::uint32_t N) const { return texts_[N]; }
    const watcher::ShortNames& Short() const { return *short_; }
    const watcher::LocaleUpper& Locale() const { return locale_; }
    // False when no name can match an item, not empty, that begins as `Item` does.
    bool MayBegin(std::string_view Item) const { return short_->MayBegin(Item); }

    // Calls `On(name, caseMatch, reference)` for each name the item matches, in list order.
    template <typename OnMatch> void Match(std::string_view Item, const OnMatch& On) const {
        if (Item.empty())
            return;
        for (const std::uint32_t n : byFirst_[static_cast<unsigned char>(AsciiUpper(Item[0]))]) {
            const std::string& text = texts_[n];
            const std::size_t length = text.size();
            if (Item.size() == length) {
                if (Item == text)
                    On(n, true, Item.substr(0, 0));
                else if (EqualUpper(Item, uppers_[n]))
                    On(n, false, Item.substr(0, 0));
                continue;
            }
            if (Item.size() < length + 2 || (Item[length] != '=' && Item[length] != ':'))
                continue;
            const bool exact = Item.compare(0, length, text) == 0;
            if (exact || EqualUpper(Item, uppers_[n]))
                On(n, exact, Item.substr(length + 1, 255));
        }
    }

private:
    watcher::TStringList texts_;
    std::vector<std::string> uppers_;
    std::array<std::vector<std::uint32_t>, 256> byFirst_;
    watcher::LocaleUpper locale_;
    std::optional<watcher::ShortNames> short_;

    std::optional<watcher::ShortNames> ShortIndex() const {
        std::vector<std::u32string> uppers;
        for (const std::string& upper : uppers_)
            uppers.emplace_back(upper.begin(), upper.end());
        std::vector<watcher::ShortNames::Name> names;
        for (std::size_t n = 0; n < texts_.size(); ++n)
            names.push_back({texts_[n], uppers[n]});
        return watcher::ShortNames::For(names, locale_);
    }
};

// The view floor: one pass over the words, taken a batch at a time; each batch sorted into the
// parameters and switches that may match without a branch on either, and its parameters looked up
// at once, the same way; the switches kept as views for after; each match handed to a sink as the
// engine hands it.
class ViewFloor {
public:
    ViewFloor(const watcher::TStringList& Params, const watcher::TStringList& Switches)
        : params_(Params), switches_(Switches) {}

    void Evaluate(std::string_view Line, watcher::TMatchSink Sink, void* Context) {
        switchCount_ = 0;
        std::size_t index = 0;
        std::size_t count = 0;
        watcher::ForEachWord(Line, [&](std::string_view Word, std::size_t) {
            if (index++ == 0)
                return;
            words_[count++] = {Word, index - 1};
            if (count == kBatch) {
                Sort(count, Line, Sink, Context);
                count = 0;
            }
        });
        Sort(count, Line, Sink, Context);
        for (std::size_t begin = 0; begin < switchCount_; begin += kBatch)
            Report(watcher::TWatchKind::Switch, switches_,
                   {switchItems_.data() + begin, std::min(kBatch, switchCount_ - begin)}, Line,
                   Sink, Context);
    }

private:
    struct Item {
        std::string_view text;
        std::size_t entry;
    };
    static constexpr std::size_t kBatch = 64;

    void Sort(std::size_t Count, std::string_view Line, watcher::TMatchSink Sink, void* Context) {
        if (switchItems_.size() < switchCount_ + Count)
            switchItems_.resize(2 * (switchCount_ + Count));
        std::size_t paramCount = 0;
        for (std::size_t k = 0; k < Count; ++k) {
            auto [word, entry] = words_[k];
            const bool quoted = word.size() >= 2 && word.front() == '"' && word.back() == '"';
            word = word.substr(quoted ? 1 : 0, word.size() - (quoted ? 2 : 0));
            const bool isSwitch = !word.empty() && (word.front() == '-' || word.front() == '/');
            word.remove_prefix(isSwitch ? 1 : 0);
            const unsigned may =
                word.empty() ? 0u : unsigned{(isSwitch ? switches_ : params_).MayBegin(word)};
            paramItems_[paramCount] = {word, entry};
            paramCount += may & unsigned{!isSwitch};
            switchItems_[switchCount_] = {word, entry};
            switchCount_ += may & unsigned{isSwitch};
        }
        Report(watcher::TWatchKind::Param, params_, {paramItems_.data(), paramCount}, Line, Sink,
               Context);
    }

    // Looks a batch up, then reports what matched; an item with fewer than 16 bytes left in the
    // line is copied out first, and one with a byte outside ASCII in its head matches nothing.
    void Report(watcher::TWatchKind Kind, const Names& Watch, std::span<const Item> Items,
                std::string_view Line, watcher::TMatchSink Sink, void* Context) {
        const watcher::ShortNames& names = Watch.Short();
        const char* const lineEnd = Line.data() + Line.size();
        std::size_t count = 0;
        for (std::size_t i = 0; i < Items.size(); ++i) {
            std::string_view text = Items[i].text;
            if (lineEnd - text.data() < 16) {
                pads_[count].fill(' ');
                std::copy(text.begin(), text.end(), pads_[count].begin());
                text = {pads_[count].data(), text.size()};
            }
            looked_[count] = names.Look(text);
            texts_[count] = text;
            at_[count] = static_cast<std::uint32_t>(i);
            count += unsigned{looked_[count].count != 0} & unsigned{!looked_[count].characterWise};
        }
        for (std::size_t k = 0; k < count; ++k) {
            const Item& found = Items[at_[k]];
            const auto begin = static_cast<std::size_t>(found.text.data() - Line.data());
            names.Report(looked_[k], texts_[k], Watch.Locale(),
                         [&](std::uint32_t N, bool Exact, std::string_view Reference) {
                             Sink(Context, {Kind, N, Watch.Text(N), Exact, Reference, found.entry,
                                            found.entry, begin, begin + found.text.size()});
                             return true;
                         });
        }
    }

    Names params_;
    Names switches_;
    std::array<Item, kBatch> words_;
    std::array<Item, kBatch> paramItems_;
    std::vector<Item> switchItems_;
    std::size_t switchCount_ = 0;
    std::array<watcher::ShortNames::Looked, kBatch> looked_;
    std::array<std::string_view, kBatch> texts_;
    std::array<std::uint32_t, kBatch> at_;
    std::array<std::array<char, 16>, kBatch> pads_;
};

// The interface floor: what Execute_LINE must do through its interface, the entries and both
// found lists refilled over the texts already there, and every event handed its texts by value.
class InterfaceFloor {
public:
    InterfaceFloor(const watcher::TStringList& Params, const watcher::TStringList& Switches)
        : params_(Params), switches_(Switches) {}

    watcher::TStringList paramString;
    watcher::TStringList foundParams;
    watcher::TStringList foundSwitches;
    watcher::TParamMatch onParamMatch;
    watcher::TSwitchMatch onSwitchMatch;

    // Each text is copied from the line into a string already there, 15 bytes at once where the
    // line has them (ReusedList.h), the leanest copy we know.
    void Execute_LINE(std::string_view Line) {
        watcher::ReusedList entries(paramString);
        watcher::ReusedList params(foundParams);
        watcher::ReusedList switches(foundSwitches);
        bool program = true;
        watcher::ForEachWord(Line, [&](std::string_view Word, std::size_t Readable) {
            entries.Add(Word, Readable);
            if (std::exchange(program, false))
                return;
            if (Word.size() >= 2 && Word.front() == '"' && Word.back() == '"') {
                Word = Word.substr(1, Word.size() - 2);
                --Readable;
            }
            if (!Word.empty() && (Word.front() == '-' || Word.front() == '/'))
                switches.Add(Word.substr(1), Readable - 1);
            else
                params.Add(Word, Readable);
        });
        entries.Finish();
        params.Finish();
        switches.Finish();
        Raise(params_, foundParams, onParamMatch);
        Raise(switches_, foundSwitches, onSwitchMatch);
    }

private:
    void Raise(const Names& Watch, const watcher::TStringList& Found,
               const watcher::TParamMatch& Event) {
        if (!Event)
            return;
        for (const std::string& item : Found)
            Watch.Match(item, [&](std::uint32_t N, bool Exact, std::string_view Reference) {
                Event(nullptr, Exact, Watch.Text(N), std::string(Reference));
            });
    }

    Names params_;
    Names switches_;
};

} // namespace floors
