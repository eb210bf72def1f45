// SPDX-License-Identifier: MIT
#pragma once

#include "Event.h"

#include <watcher/Veltor.h>

#include <string>
#include <vector>

// Records the events of a component in the order they arrive, and whether any came from another.
struct EventLog {
    std::vector<Event> events;
    watcher::TVeltor* sender = nullptr;
    bool otherSender = false;

    watcher::TParamMatch Handler(char kind) {
        return [this, kind](watcher::TVeltor* Sender, bool CaseMatch, std::string Name,
                            std::string Reference) {
            otherSender = otherSender || (sender && Sender != sender);
            events.push_back({kind, CaseMatch, std::move(Name), std::move(Reference)});
        };
    }
    void Attach(watcher::TVeltor& veltor) {
        sender = &veltor;
        veltor.OnParamMatch = Handler('P');
        veltor.OnSwitchMatch = Handler('S');
    }
};
