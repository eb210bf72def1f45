// SPDX-License-Identifier: MIT
#pragma once

// Reads the stored settings of a TVeltor component from a JSON object whose members are the
// component's published settings:
//   "ParamWatch", "SwitchWatch", "ParamString"  lists of strings
//   "OnParamMatch", "OnSwitchMatch"             the name of a handler that the owner offers
//   "useProgramParams"                          true or false; when absent the default stays
// A setting that is absent keeps the component's own value.

#include <watcher/Veltor.h>

#include <QByteArray>
#include <QString>

#include <map>
#include <stdexcept>

// The handlers that stored event settings may name. Both event kinds share one signature, so
// either event can be bound to any of them.
using TMatchHandlers = std::map<QString, watcher::TParamMatch>;

// What is wrong with stored settings, naming the setting at fault.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills `Component` from `Settings`: the lists into its own lists, each event bound to the handler
// of that name. Throws SettingsError, leaving `Component` untouched, when `Settings` is not a JSON
// object, names an unknown setting or handler, or holds a value of the wrong kind.
void ReadVeltorSettings(watcher::TVeltor& Component, const QByteArray& Settings,
                        const TMatchHandlers& Handlers);
