#pragma once

#include <watcher/Veltor.h>

#include <ostream>
#include <string>
#include <vector>

// What a handler was called with, so that tests compare whole sequences of events.
struct Event {
    char kind; // 'P' parameter, 'S' switch
    bool caseMatch;
    std::string name;
    std::string reference;
    bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << e.kind << '(' << (e.caseMatch ? "True" : "False") << ", " << e.name << ", ["
               << e.reference << "])";
}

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
