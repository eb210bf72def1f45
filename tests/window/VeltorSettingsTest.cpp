// SPDX-License-Identifier: MIT
// Reading the stored settings of a TVeltor: what is stored arrives in the component, handlers are
// bound by name, and every fault stops the reading with a message that names it.

#include "VeltorSettings.h"

#include <QTest>

namespace {

using watcher::TStringList;
using watcher::TVeltor;

QStringList Strings(const TStringList& List) {
    QStringList strings;
    for (const std::string& text : List)
        strings.push_back(QString::fromStdString(text));
    return strings;
}

// Handlers that write down which of them was called, with the name that matched.
struct THandlerLog {
    QStringList calls;
    TMatchHandlers Handlers() {
        const auto logAs = [this](const QString& handler) {
            return [this, handler](TVeltor*, bool, std::string Param, std::string) {
                calls.push_back(handler + " " + QString::fromStdString(Param));
            };
        };
        return {{"ParsParamMatch", logAs("ParsParamMatch")},
                {"ParsSwitchMatch", logAs("ParsSwitchMatch")}};
    }
};

} // namespace

class VeltorSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void readsEverySetting();
    void absentSettingsKeepTheComponentsValues();
    void eventsAreBoundByHandlerName();
    void faultySettings_data();
    void faultySettings();
};

void VeltorSettingsTest::readsEverySetting() {
    TVeltor component;
    component.ParamWatch = {"old"};
    THandlerLog log;
    ReadVeltorSettings(component, R"({
        "ParamWatch": ["Mode", "", "Mode"],
        "SwitchWatch": ["Src"],
        "OnParamMatch": "ParsParamMatch",
        "OnSwitchMatch": "ParsSwitchMatch",
        "useProgramParams": false,
        "ParamString": ["\"a b\"", "Größe"]})",
                       log.Handlers());
    QCOMPARE(Strings(component.ParamWatch), QStringList({"Mode", "", "Mode"}));
    QCOMPARE(Strings(component.SwitchWatch), QStringList{"Src"});
    QCOMPARE(Strings(component.ParamString), QStringList({"\"a b\"", QString::fromUtf8("Größe")}));
    QCOMPARE(component.useProgramParams, false);
    QVERIFY(component.OnParamMatch);
    QVERIFY(component.OnSwitchMatch);
}

void VeltorSettingsTest::absentSettingsKeepTheComponentsValues() {
    TVeltor component;
    component.SwitchWatch = {"Src"};
    ReadVeltorSettings(component, "{}", {});
    QCOMPARE(Strings(component.SwitchWatch), QStringList{"Src"});
    QVERIFY(component.ParamWatch.empty());
    QVERIFY(!component.OnParamMatch);
    QVERIFY(!component.OnSwitchMatch);
    QCOMPARE(component.useProgramParams, true);
}

void VeltorSettingsTest::eventsAreBoundByHandlerName() {
    // Crossed on purpose: a handler is found by its name, not by the event it serves.
    TVeltor component;
    THandlerLog log;
    ReadVeltorSettings(component, R"({
        "ParamWatch": ["Mode"], "SwitchWatch": ["Log"],
        "OnParamMatch": "ParsSwitchMatch", "OnSwitchMatch": "ParsParamMatch"})",
                       log.Handlers());
    component.Execute_LINE("p Mode -Log");
    QCOMPARE(log.calls, QStringList({"ParsSwitchMatch Mode", "ParsParamMatch Log"}));
}

void VeltorSettingsTest::faultySettings_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty file") << QByteArray() << "not valid JSON";
    QTest::newRow("not JSON") << QByteArray("ParamWatch = Mode") << "not valid JSON";
    QTest::newRow("text after the object") << QByteArray("{} {}") << "not valid JSON";
    QTest::newRow("unclosed object")
        << QByteArray(R"({"ParamWatch": ["Mode"])") << "not valid JSON";
    QTest::newRow("list, not object") << QByteArray(R"(["Mode"])") << "not a JSON object";
    QTest::newRow("unknown setting")
        << QByteArray(R"({"Colour": "blue"})") << R"(unknown setting "Colour")";
    QTest::newRow("setting in other case")
        << QByteArray(R"({"paramWatch": []})") << R"(unknown setting "paramWatch")";
    QTest::newRow("list as a string") << QByteArray(R"({"ParamWatch": "Mode"})")
                                      << R"(setting "ParamWatch" must be a list of strings)";
    QTest::newRow("number in a list") << QByteArray(R"({"SwitchWatch": ["Src", 3]})")
                                      << R"(setting "SwitchWatch": entry 1 is not a string)";
    QTest::newRow("null in a list") << QByteArray(R"({"ParamString": [null]})")
                                    << R"(setting "ParamString": entry 0 is not a string)";
    QTest::newRow("unknown handler") << QByteArray(R"({"OnParamMatch": "ParsParamMach"})")
                                     << R"(setting "OnParamMatch" names the handler )"
                                        R"("ParsParamMach", which the owner does not have)";
    QTest::newRow("empty handler name") << QByteArray(R"({"OnSwitchMatch": ""})")
                                        << R"(setting "OnSwitchMatch" names the handler "")";
    QTest::newRow("handler as a number") << QByteArray(R"({"OnSwitchMatch": 1})")
                                         << R"(setting "OnSwitchMatch" must be the name of a)";
    QTest::newRow("flag as text") << QByteArray(R"({"useProgramParams": "False"})")
                                  << R"(setting "useProgramParams" must be true or false)";
    QTest::newRow("fault after good settings")
        << QByteArray(R"({"ParamWatch": ["Mode"], "ParamString": "p"})")
        << R"(setting "ParamString" must be a list of strings)";
}

void VeltorSettingsTest::faultySettings() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, message);
    TVeltor component;
    component.Name = "Pars";
    component.ParamWatch = {"kept"};
    THandlerLog log;
    try {
        ReadVeltorSettings(component, settings, log.Handlers());
        QFAIL("the settings were accepted");
    } catch (const SettingsError& Error) {
        const QString what = QString::fromUtf8(Error.what());
        QVERIFY2(what.startsWith("stored settings of Pars: ") && what.contains(message),
                 qPrintable(what));
    }
    QCOMPARE(Strings(component.ParamWatch), QStringList{"kept"});
}

QTEST_GUILESS_MAIN(VeltorSettingsTest)
#include "VeltorSettingsTest.moc"
