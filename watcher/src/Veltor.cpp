// SPDX-License-Identifier: MIT
#include <watcher/Veltor.h>

#include "ClassifyEntries.h"
#include "ItemEntries.h"
#include "MatchWatch.h"
#include "PreparedWatch.h"
#include "ProgramArguments.h"
#include "SplitAndClassify.h"
#include "SplitLine.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace watcher {

// What evaluations keep for the ones that follow: the watch lists as matching last prepared them,
// and the scratch buffers that each walk writes over. The steps are the engine's (Engine.cpp):
// its splitting, classifying and matching, here into the component's lists and events. And, for a
// handler that asks where its item lies, the list whose events are being raised (none outside a
// handler) and how far the entries have been walked to answer.
struct TVeltor::Kept {
    PreparedWatch params;
    PreparedWatch switches;
    LocaleSeen locale;
    WalkScratch scratch;
    std::string group;
    std::optional<ItemList> walking;
    ItemEntries itemEntries;
};

TVeltor::TVeltor(TComponent* Owner) : TComponent(Owner), kept_(std::make_unique<Kept>()) {}

TVeltor::~TVeltor() = default;

const TStringList& TVeltor::FoundParams() const {
    return foundParams_;
}

const TStringList& TVeltor::FoundSwitches() const {
    return foundSwitches_;
}

TEntrySpan TVeltor::MatchedEntries() const {
    if (!kept_->walking)
        throw std::logic_error("TVeltor: MatchedEntries was asked outside a handler of the "
                               "component's events");
    const std::optional<TEntrySpan> span =
        kept_->itemEntries.Find(ParamString, *kept_->walking, kept_->scratch.item);
    if (!span)
        throw std::logic_error("TVeltor: a handler changed ParamString, which no longer holds the "
                               "matched item");
    return *span;
}

void TVeltor::Execute_LINE(std::string_view Line) {
    RefuseReentry();
    useProgramParams = false;
    // `Line` may be a view of one of the entries it replaces; then it is split from a copy.
    if (ViewsAnEntry(Line, ParamString)) {
        const std::string copy(Line);
        SplitAndClassify(copy, ParamString, foundParams_, foundSwitches_, kept_->group);
    } else {
        SplitAndClassify(Line, ParamString, foundParams_, foundSwitches_, kept_->group);
    }
    Evaluate(false);
}

void TVeltor::SettingsLoaded() {
    TComponent::SettingsLoaded();
    Evaluate(true);
}

void TVeltor::RefuseReentry() const {
    // A second evaluation would replace the lists that the running walk and its handler are using.
    if (evaluating_)
        throw std::logic_error("TVeltor: an event handler started another evaluation of the "
                               "component that raised the event");
}

void TVeltor::Evaluate(bool Classify) {
    RefuseReentry();
    evaluating_ = true;
    struct Done {
        bool& evaluating;
        std::optional<ItemList>& walking;
        ~Done() {
            evaluating = false;
            walking.reset();
        }
    } done{evaluating_, kept_->walking};

    if (Classify) {
        if (useProgramParams) {
            // Nothing of an earlier evaluation may outlive a failure to read the arguments.
            foundSwitches_.clear();
            foundParams_.clear();
            ParamString = ProgramArguments();
        }
        // Written over the last evaluation's items, whose storage a line parsed again can reuse.
        ClassifyEntries(ParamString, foundParams_, foundSwitches_);
    }
    // The handlers and watch lists as they are now serve the whole evaluation, whatever a handler
    // changes: the copies keep a rebound handler alive while it runs, and the names are prepared
    // before the first handler can touch them.
    const TParamMatch onParamMatch = OnParamMatch;
    const TSwitchMatch onSwitchMatch = OnSwitchMatch;
    if (onParamMatch || onSwitchMatch) {
        const std::uint64_t locale = kept_->locale.Now();
        if (onParamMatch)
            kept_->params.Prepare(ParamWatch, locale);
        if (onSwitchMatch)
            kept_->switches.Prepare(SwitchWatch, locale);
    }
    kept_->itemEntries.Restart();
    if (onParamMatch) {
        kept_->walking = ItemList::Params;
        MatchWatch(this, foundParams_, kept_->params, kept_->scratch, onParamMatch);
    }
    if (onSwitchMatch) {
        kept_->walking = ItemList::Switches;
        MatchWatch(this, foundSwitches_, kept_->switches, kept_->scratch, onSwitchMatch);
    }
}

} // namespace watcher
