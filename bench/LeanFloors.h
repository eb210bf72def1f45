// SPDX-License-Identifier: MIT
#pragma once

// The floors that the engine and Execute_LINE are set against: the leanest code we could write
// that gives the same results on the benchmark's lines, and no more. Both fold case in ASCII only,
// cut a Reference at 255 bytes rather than characters, and know no group of several entries: on
// the two mixes none of that makes a difference, which LineBench.cpp checks on every line before
// timing. They split with the library's own splitter, and the view floor looks names up by the
// library's index of short names, the fastest ways we have, so that what they leave out is the
// rest of the rule: any locale, any name, any line, and where each item lies.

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

    // The same, by the bytes of the item's head, `Readable` bytes readable from its start; a head
    // with a byte outside ASCII matches no name.
    template <typename OnMatch>
    void MatchBytes(std::string_view Item, std::size_t Readable, const OnMatch& On) const {
        std::array<char, 16> padded;
        if (Readable < 16) {
            padded.fill(' ');
            std::copy_n(Item.data(), std::min<std::size_t>(Item.size(), 16), padded.begin());
            Item = {padded.data(), Item.size()};
        }
        short_->Match(Item, locale_,
                      [&On](std::uint32_t N, bool Exact, std::string_view Reference) {
                          On(N, Exact, Reference);
                          return true;
                      });
    }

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

// The view floor: one pass over the words, each parameter matched as it is found, the switches
// kept as views for after; each match handed to a sink as the engine hands it.
class ViewFloor {
public:
    ViewFloor(const watcher::TStringList& Params, const watcher::TStringList& Switches)
        : params_(Params), switches_(Switches) {}

    void Evaluate(std::string_view Line, watcher::TMatchSink Sink, void* Context) {
        switchItems_.clear();
        std::size_t index = 0;
        watcher::ForEachWord(Line, [&](std::string_view Word, std::size_t Readable) {
            if (index++ == 0)
                return;
            if (Word.size() >= 2 && Word.front() == '"' && Word.back() == '"') {
                Word = Word.substr(1, Word.size() - 2);
                --Readable;
            }
            if (!Word.empty() && (Word.front() == '-' || Word.front() == '/')) {
                switchItems_.push_back({Word.substr(1), Readable - 1, index - 1});
                return;
            }
            Report(watcher::TWatchKind::Param, params_, {Word, Readable, index - 1}, Line, Sink,
                   Context);
        });
        for (const Item& item : switchItems_)
            Report(watcher::TWatchKind::Switch, switches_, item, Line, Sink, Context);
    }

private:
    struct Item {
        std::string_view text;
        std::size_t readable;
        std::size_t entry;
    };

    static void Report(watcher::TWatchKind Kind, const Names& Watch, const Item& Found,
                       std::string_view Line, watcher::TMatchSink Sink, void* Context) {
        const auto begin = static_cast<std::size_t>(Found.text.data() - Line.data());
        Watch.MatchBytes(Found.text, Found.readable,
                         [&](std::uint32_t N, bool Exact, std::string_view Reference) {
                             Sink(Context, {Kind, N, Watch.Text(N), Exact, Reference, Found.entry,
                                            Found.entry, begin, begin + Found.text.size()});
                         });
    }

    Names params_;
    Names switches_;
    std::vector<Item> switchItems_;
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
