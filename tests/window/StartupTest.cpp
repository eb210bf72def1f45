// SPDX-License-Identifier: MIT
// Starts the probe, a real program built from the window's code, with real arguments and checks
// what its window shows once start-up is over: the program's own command line, parsed twice.

#include "ShownText.h"
#include "WindowWatchLists.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TShown = QMap<QString, QStringList>;

QStringList Rows(const std::vector<std::string>& Names) {
    QStringList rows;
    for (const std::string& name : Names)
        rows.push_back(QString::fromStdString(name));
    return rows;
}

// The window's watch lists, as its stored settings hold them.
const QStringList paramWatch = Rows(window::kParamWatch);
const QStringList switchWatch = Rows(window::kSwitchWatch);
const QStringList noMatch(paramWatch.size(), "  NO");

struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
};

TRun Run(const QString& Program, const QStringList& Arguments, const QStringList& Environment) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : Environment)
        environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    process.setProcessEnvironment(environment);
    process.start(Program, Arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// What the window shows after start-up when nothing in the command line is watched.
TShown Unmatched(const QString& CommandLine, const QStringList& Split) {
    return {{"Edit1", {CommandLine}},
            {"LB_Par_W", paramWatch},
            {"LB_Par_SW_W", switchWatch},
            {"Split", Split}};
}

void CompareShown(const TShown& Actual, const TShown& Expected) {
    // The sample lines are the form's own and the same in every case.
    for (const QString& control : shownControls) {
        if (control == "LB_CMD")
            continue;
        const QString actual = control + ": [" + Actual.value(control).join("] [") + "]";
        const QString expected = control + ": [" + Expected.value(control).join("] [") + "]";
        QCOMPARE(actual, expected);
    }
}

QString Probe() {
    return QFileInfo(QStringLiteral(WINDOW_PROBE)).canonicalFilePath();
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void programArguments_data();
    void programArguments();
    void programInAFolderWithABlank();
    void leaving_data();
    void leaving();
    void faultySettingsStopStartUp();
};

void StartupTest::programArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<TShown>("expected");
    const QString probe = Probe();

    QTest::newRow("no arguments") << QStringList() << QStringList()
                                  << Unmatched(probe + " ", {probe});

    TShown watched = Unmatched(probe + " Mode=Quest /Src:As.Pas -Log ",
                               {probe, "Mode=Quest", "/Src:As.Pas", "-Log"});
    watched["LBP_M"] = QStringList{"True"} + noMatch.mid(1);
    watched["LBP_S"] = QStringList{"Quest", "", "", "", "", "", "", ""};
    watched["LBS_M"] = QStringList{"True", "  NO", "True"};
    watched["LBS_S"] = QStringList{"As.Pas", "", ""};
    watched["LB_Params"] = QStringList{"Mode=Quest"};
    watched["LB_Par_SW"] = QStringList{"Src:As.Pas", "Log"};
    QTest::newRow("watched arguments")
        << QStringList{"Mode=Quest", "/Src:As.Pas", "-Log"} << QStringList() << watched;

    // The component quotes an argument that holds blanks; the edit box shows the quotes, and
    // the second parse takes them off again.
    TShown blanks =
        Unmatched(probe + " \"DO IT ALL\" mode=Quest ", {probe, "DO IT ALL", "mode=Quest"});
    blanks["LBP_M"] = QStringList{"False"} + noMatch.mid(1);
    blanks["LBP_S"] = QStringList{"Quest", "", "", "", "", "", "", ""};
    blanks["LB_Params"] = QStringList{"DO IT ALL", "mode=Quest"};
    QTest::newRow("argument with blanks")
        << QStringList{"DO IT ALL", "mode=Quest"} << QStringList() << blanks;

    // A Reference is cut after 255 characters, not bytes, also when the user's locale is not
    // UTF-8; cut bytes would show as broken characters.
    const QString umlauts(300, QChar(0xE4));
    TShown utf8 = Unmatched(probe + " Mode=" + umlauts + " ", {probe, "Mode=" + umlauts});
    utf8["LBP_M"] = QStringList{"True"} + noMatch.mid(1);
    utf8["LBP_S"] = QStringList{umlauts.left(255), "", "", "", "", "", "", ""};
    utf8["LB_Params"] = QStringList{"Mode=" + umlauts};
    QTest::newRow("UTF-8 argument in the C locale")
        << QStringList{"Mode=" + umlauts} << QStringList{"LC_ALL=C", "LANG=C"} << utf8;
}

void StartupTest::programArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(TShown, expected);
    const TRun run = Run(Probe(), arguments, environment);
    QCOMPARE(run.exitCode, 0);
    CompareShown(ReadDescription(run.out), expected);
}

void StartupTest::programInAFolderWithABlank() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath("window probe");
    QVERIFY(QDir().mkdir(folder));
    const QString copy = folder + "/window_probe";
    QVERIFY(QFile::copy(Probe(), copy));
    const QString path = QFileInfo(copy).canonicalFilePath();

    const TRun run = Run(copy, {}, {});
    QCOMPARE(run.exitCode, 0);
    CompareShown(ReadDescription(run.out), Unmatched("\"" + path + "\" ", {path}));
}

void StartupTest::leaving_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("exit button") << "exit-button";
    QTest::newRow("closing the window") << "close-window";
}

void StartupTest::leaving() {
    QFETCH(QString, way);
    const TRun run = Run(Probe(), {}, {"PROBE_LEAVE=" + way});
    QCOMPARE(run.exitCode, 0);
}

void StartupTest::faultySettingsStopStartUp() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QFile settings(scratch.filePath("Pars.json"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"ParamWatch": ["Mode"], "OnParamMatch": "ParsParamMach"})");
    settings.close();

    const TRun run = Run(Probe(), {}, {"PROBE_SETTINGS=" + settings.fileName()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    // One message, whatever else the toolkit may have to say about the machine.
    const QStringList messages = run.err.split('\n').filter("stored settings of Pars");
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(R"(setting "OnParamMatch" names the handler "ParsParamMach")"),
             qPrintable(run.err));
}

QTEST_GUILESS_MAIN(StartupTest)
#include "StartupTest.moc"
