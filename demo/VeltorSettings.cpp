// SPDX-License-Identifier: MIT
#include "VeltorSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

using watcher::TParamMatch;
using watcher::TStringList;

const char* const knownSettings[] = {"ParamWatch",    "SwitchWatch",      "OnParamMatch",
                                     "OnSwitchMatch", "useProgramParams", "ParamString"};

[[noreturn]] void Fail(const watcher::TVeltor& Component, const QString& Message) {
    throw SettingsError(
        QStringLiteral("stored settings of %1: %2")
            .arg(QString::fromStdString(Component.Name.empty() ? "a TVeltor" : Component.Name),
                 Message)
            .toStdString());
}

class TReader {
public:
    TReader(const watcher::TVeltor& Component, const QJsonObject& Settings)
        : component_(Component), settings_(Settings) {}

    std::optional<TStringList> List(const char* Name) const {
        const QJsonValue value = settings_.value(QLatin1String(Name));
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isArray())
            Fail(component_, QStringLiteral("setting \"%1\" must be a list of strings").arg(Name));
        const QJsonArray entries = value.toArray();
        TStringList list;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (!entries[i].isString())
                Fail(component_,
                     QStringLiteral("setting \"%1\": entry %2 is not a string").arg(Name).arg(i));
            list.push_back(entries[i].toString().toStdString());
        }
        return list;
    }

    std::optional<TParamMatch> Handler(const char* Name, const TMatchHandlers& Handlers) const {
        const QJsonValue value = settings_.value(QLatin1String(Name));
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isString())
            Fail(component_,
                 QStringLiteral("setting \"%1\" must be the name of a handler").arg(Name));
        const auto handler = Handlers.find(value.toString());
        if (handler == Handlers.end())
            Fail(component_, QStringLiteral("setting \"%1\" names the handler \"%2\", which the "
                                            "owner does not have")
                                 .arg(Name, value.toString()));
        return handler->second;
    }

    std::optional<bool> Flag(const char* Name) const {
        const QJsonValue value = settings_.value(QLatin1String(Name));
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isBool())
            Fail(component_, QStringLiteral("setting \"%1\" must be true or false").arg(Name));
        return value.toBool();
    }

private:
    const watcher::TVeltor& component_;
    const QJsonObject& settings_;
};

QJsonObject ParseObject(const watcher::TVeltor& Component, const QByteArray& Settings) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(Settings, &error);
    if (error.error != QJsonParseError::NoError)
        Fail(Component, QStringLiteral("not valid JSON: %1 at offset %2")
                            .arg(error.errorString())
                            .arg(error.offset));
    if (!document.isObject())
        Fail(Component, QStringLiteral("not a JSON object of settings"));
    QJsonObject settings = document.object();
    for (const QString& name : settings.keys()) {
        const auto isName = [&name](const char* known) { return name == QLatin1String(known); };
        if (std::none_of(std::begin(knownSettings), std::end(knownSettings), isName))
            Fail(Component, QStringLiteral("unknown setting \"%1\"").arg(name));
    }
    return settings;
}

} // namespace

void ReadVeltorSettings(watcher::TVeltor& Component, const QByteArray& Settings,
                        const TMatchHandlers& Handlers) {
    const QJsonObject settings = ParseObject(Component, Settings);
    const TReader read(Component, settings);

    // Everything is checked before anything is changed, so a faulty file changes nothing.
    std::optional<TStringList> paramWatch = read.List("ParamWatch");
    std::optional<TStringList> switchWatch = read.List("SwitchWatch");
    std::optional<TParamMatch> onParamMatch = read.Handler("OnParamMatch", Handlers);
    std::optional<TParamMatch> onSwitchMatch = read.Handler("OnSwitchMatch", Handlers);
    const std::optional<bool> useProgramParams = read.Flag("useProgramParams");
    std::optional<TStringList> paramString = read.List("ParamString");

    if (paramWatch)
        Component.ParamWatch = std::move(*paramWatch);
    if (switchWatch)
        Component.SwitchWatch = std::move(*switchWatch);
    if (onParamMatch)
        Component.OnParamMatch = std::move(*onParamMatch);
    if (onSwitchMatch)
        Component.OnSwitchMatch = std::move(*onSwitchMatch);
    if (useProgramParams)
        Component.useProgramParams = *useProgramParams;
    if (paramString)
        Component.ParamString = std::move(*paramString);
}
