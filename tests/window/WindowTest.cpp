// SPDX-License-Identifier: MIT
// Drives the real window with the mouse and the keyboard and reads what its controls show.

#include "Program.h"
#include "ShownText.h"
#include "VeltorSettings.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

namespace {

using TShown = QMap<QString, QStringList>;

const QStringList sampleLines = {
    R"(FIRST.EXE From:C:\LIB\WYV\JAP.EXE TO:C:\Lib\WYX\TEST.EXE Mode:Binary Password:MOXI)",
    R"(Second.EXE LST SRC Mode=Quest DO IT ALL "DO IT ALL"  Password=Pravo)",
    R"(Second.EXE /LST -SRC Mode=Quest DO IT ALL "DO IT ALL"  Password=Pravo)",
    R"(KAPP1.Exe Mode=Asc Order=Ascending User=DUX Password=DUX Message:QUIRL Original=FALSE from:C:\ TO:D:\ /Src:As.Pas -Dst:As1.Pas -Log:Z.Log)",
};

// The controls that a parse fills; the watch lists and the sample lines never change.
const QStringList parseControls = {"Edit1", "Split", "LB_Params", "LB_Par_SW",
                                   "LBP_M", "LBP_S", "LBS_M",     "LBS_S"};

void CompareShown(const QWidget& Form, const TShown& Expected) {
    for (const QString& control : parseControls) {
        const QString actual = control + ": [" + Shown(Form, control).join("] [") + "]";
        const QString expected = control + ": [" + Expected.value(control).join("] [") + "]";
        QCOMPARE(actual, expected);
    }
}

// The outcome of a line in which nothing is watched: its entries, nothing else.
TShown Parsed(const QString& Line, const QStringList& Split, const QStringList& Params = {},
              const QStringList& Switches = {}) {
    return {{"Edit1", {Line}}, {"Split", Split}, {"LB_Params", Params}, {"LB_Par_SW", Switches}};
}

QStringList Words(const QString& Line) {
    return Line.split(' ', Qt::SkipEmptyParts);
}

template <typename T> T* Control(const QWidget& Form, const char* Name) {
    T* control = Form.findChild<T*>(Name);
    if (control == nullptr)
        qFatal("the window has no control %s", Name);
    return control;
}

// Replaces the whole text of the edit box with `Text` the way a user pastes it.
void Paste(QLineEdit* Edit, const QString& Text) {
    QGuiApplication::clipboard()->setText(Text);
    Edit->setFocus();
    QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Edit, Qt::Key_V, Qt::ControlModifier);
}

QStringList Rows(const watcher::TStringList& List) {
    QStringList rows;
    for (const std::string& text : List)
        rows.push_back(QString::fromStdString(text));
    return rows;
}

void ClickRow(QAbstractItemView* Box, int Row, Qt::KeyboardModifiers Modifiers = {}) {
    const QRect row = Box->visualRect(Box->model()->index(Row, 0));
    QTest::mouseClick(Box->viewport(), Qt::LeftButton, Modifiers, row.center());
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sampleLines_data();
    void sampleLineByMouse();
    void sampleLineByKeyboard();
    void sampleLineByMouse_data() { sampleLines_data(); }
    void sampleLineByKeyboard_data() { sampleLines_data(); }
    void clickingThePickedLineAgainRestoresIt();
    void typingParsesEveryKeystroke();
    void emptyingTheEditBoxEmptiesEveryResult();
    void oneWordFindsNothing_data();
    void oneWordFindsNothing();
    void lineThatMatchesNothingLeavesTheColumnsEmpty();
    void settingTheSameTextRunsNothing();
    void textCrossesAsUtf8();
    void namesDifferingInLettersAToZShareTheirRows();
    void largeLineIsShownWhole();
    void lineSetByTheProgramShowsItsBeginning_data();
    void lineSetByTheProgramShowsItsBeginning();
    void typedTextKeepsTheCursorAtTheTyping();
    void pastedMegabyteShowsWhatTheComponentFinds();
    void pastedControlCharactersStayInTheirEntries_data();
    void pastedControlCharactersStayInTheirEntries();
    void focusStartsInTheWatchListAndFollowsTheTabOrder();
    void windowTakesItsPlaceAndOuterSize();
    void controlsKeepTheirPlacesOnResize();
    void storedUseProgramParamsFalseEvaluatesTheStoredEntries();
    void faultySettingsLeaveNoWindow();

private:
    std::unique_ptr<TForm1> form;
    QLineEdit* Edit1() const { return Control<QLineEdit>(*form, "Edit1"); }
    QAbstractItemView* Box(const char* Name) const {
        return Control<QAbstractItemView>(*form, Name);
    }
    void Show(std::unique_ptr<TForm1> Form);
};

void WindowTest::initTestCase() {
    PrepareApplication();
}

void WindowTest::init() {
    Show(CreateForm1());
}

void WindowTest::cleanup() {
    form.reset();
}

void WindowTest::Show(std::unique_ptr<TForm1> Form) {
    QVERIFY(Form);
    form = std::move(Form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void WindowTest::sampleLines_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<TShown>("expected");
    const QString none;

    TShown first = Parsed(sampleLines[0], Words(sampleLines[0]), Words(sampleLines[0]).mid(1));
    first["LBP_M"] = QStringList{"True", "  NO", "  NO", "True", "  NO", "  NO", "False", "True"};
    first["LBP_S"] = QStringList{"Binary",
                                 none,
                                 none,
                                 "MOXI",
                                 none,
                                 none,
                                 R"(C:\LIB\WYV\JAP.EXE)",
                                 R"(C:\Lib\WYX\TEST.EXE)"};
    QTest::newRow("line 1") << 0 << first;

    const QStringList secondParams = {"LST", "SRC", "Mode=Quest", "DO",
                                      "IT",  "ALL", "DO IT ALL",  "Password=Pravo"};
    TShown second = Parsed(sampleLines[1], QStringList{"Second.EXE"} + secondParams, secondParams);
    second["LBP_M"] = QStringList{"True", "  NO", "  NO", "True", "  NO", "  NO", "  NO", "  NO"};
    second["LBP_S"] = QStringList{"Quest", none, none, "Pravo", none, none, none, none};
    QTest::newRow("line 2") << 1 << second;

    TShown third = Parsed(sampleLines[2],
                          {"Second.EXE", "/LST", "-SRC", "Mode=Quest", "DO", "IT", "ALL",
                           "DO IT ALL", "Password=Pravo"},
                          secondParams.mid(2), {"LST", "SRC"});
    third["LBP_M"] = second["LBP_M"];
    third["LBP_S"] = second["LBP_S"];
    third["LBS_M"] = QStringList{"False", "  NO", "  NO"};
    third["LBS_S"] = QStringList{none, none, none};
    QTest::newRow("line 3") << 2 << third;

    const QStringList fourth = Words(sampleLines[3]);
    TShown all = Parsed(sampleLines[3], fourth, fourth.mid(1, 8),
                        {"Src:As.Pas", "Dst:As1.Pas", "Log:Z.Log"});
    all["LBP_M"] = QStringList(8, "True");
    all["LBP_S"] =
        QStringList{"Asc", "Ascending", "DUX", "DUX", "QUIRL", "FALSE", R"(C:\)", R"(D:\)"};
    all["LBS_M"] = QStringList(3, "True");
    all["LBS_S"] = QStringList{"As.Pas", "As1.Pas", "Z.Log"};
    QTest::newRow("line 4") << 3 << all;
}

void WindowTest::sampleLineByMouse() {
    QFETCH(int, row);
    QFETCH(TShown, expected);
    ClickRow(Box("LB_CMD"), row);
    CompareShown(*form, expected);
}

void WindowTest::sampleLineByKeyboard() {
    QFETCH(int, row);
    QFETCH(TShown, expected);
    QAbstractItemView* samples = Box("LB_CMD");
    samples->setFocus();
    // From the last line up to the wanted one: every line on the way is picked in turn.
    QTest::keyClick(samples, Qt::Key_End);
    for (int up = 3; up > row; --up)
        QTest::keyClick(samples, Qt::Key_Up);
    CompareShown(*form, expected);
}

void WindowTest::clickingThePickedLineAgainRestoresIt() {
    QAbstractItemView* samples = Box("LB_CMD");
    ClickRow(samples, 1);
    Edit1()->setFocus();
    QTest::keyClick(Edit1(), Qt::Key_End);
    QTest::keyClicks(Edit1(), " /Log");
    QCOMPARE(Shown(*form, "LBS_M"), QStringList({"  NO", "  NO", "True"}));

    ClickRow(samples, 1);
    QCOMPARE(Shown(*form, "Edit1"), QStringList{sampleLines[1]});
    QCOMPARE(Shown(*form, "LBS_M"), QStringList());
}

void WindowTest::typingParsesEveryKeystroke() {
    Edit1()->clear();
    const QString line = "p Mode=Q /Log";
    // What the result columns show once the line has been typed up to a given length.
    const QStringList modeMatched = QStringList{"True"} + QStringList(7, "  NO");
    const QMap<qsizetype, QStringList> modesAt = {
        {5, {}}, {6, modeMatched}, {7, {}}, {8, modeMatched}};
    const QMap<qsizetype, QStringList> switchesAt = {{12, {}}, {13, {"  NO", "  NO", "True"}}};

    Edit1()->setFocus();
    for (qsizetype typed = 1; typed <= line.size(); ++typed) {
        QTest::keyClick(Edit1(), line[typed - 1].toLatin1());
        const QString text = line.left(typed);
        QCOMPARE(Shown(*form, "Edit1"), QStringList{text});
        QCOMPARE(Shown(*form, "Split"), Words(text));
        if (modesAt.contains(typed))
            QCOMPARE(Shown(*form, "LBP_M"), modesAt[typed]);
        if (switchesAt.contains(typed))
            QCOMPARE(Shown(*form, "LBS_M"), switchesAt[typed]);
    }
    QCOMPARE(Shown(*form, "LBP_S").first(), "Q");
    QCOMPARE(Shown(*form, "LB_Params"), QStringList{"Mode=Q"});
    QCOMPARE(Shown(*form, "LB_Par_SW"), QStringList{"Log"});
}

void WindowTest::emptyingTheEditBoxEmptiesEveryResult() {
    ClickRow(Box("LB_CMD"), 3);
    Edit1()->setFocus();
    QTest::keyClick(Edit1(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Edit1(), Qt::Key_Delete);
    CompareShown(*form, {{"Edit1", {""}}});
}

void WindowTest::oneWordFindsNothing_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("entry");
    QTest::newRow("watched parameter") << "Mode=Quest"
                                       << "Mode=Quest";
    QTest::newRow("watched switch") << "/Src:As.Pas"
                                    << "/Src:As.Pas";
    QTest::newRow("dash switch") << "-Log"
                                 << "-Log";
    QTest::newRow("bare name") << "Password"
                               << "Password";
    QTest::newRow("quoted group") << R"("DO IT ALL")"
                                  << "DO IT ALL";
}

void WindowTest::oneWordFindsNothing() {
    QFETCH(QString, word);
    QFETCH(QString, entry);
    Edit1()->setText(word);
    CompareShown(*form, Parsed(word, {entry}));
}

void WindowTest::lineThatMatchesNothingLeavesTheColumnsEmpty() {
    ClickRow(Box("LB_CMD"), 3);
    const QString line = "prog alpha /beta -gamma Modes=x Src";
    Edit1()->setText(line);
    CompareShown(*form, Parsed(line, Words(line), {"alpha", "Modes=x", "Src"}, {"beta", "gamma"}));
}

void WindowTest::settingTheSameTextRunsNothing() {
    // Every parse refills the list boxes, and a refilled list box has lost its selection.
    QAbstractItemView* split = Box("Split");
    ClickRow(split, 0);
    QVERIFY(split->selectionModel()->hasSelection());
    Edit1()->setText(Edit1()->text());
    QVERIFY(split->selectionModel()->hasSelection());
    Edit1()->setText(Edit1()->text() + "x");
    QVERIFY(!split->selectionModel()->hasSelection());
}

void WindowTest::textCrossesAsUtf8() {
    const QString line = QString::fromUtf8("p MODE=Größe ÄÖÜ /Lög");
    Edit1()->setText(line);
    TShown expected =
        Parsed(line, Words(line), {QString::fromUtf8("MODE=Größe"), QString::fromUtf8("ÄÖÜ")},
               {QString::fromUtf8("Lög")});
    expected["LBP_M"] = QStringList{"False"} + QStringList(7, "  NO");
    expected["LBP_S"] = QStringList{QString::fromUtf8("Größe")} + QStringList(7, "");
    CompareShown(*form, expected);
}

void WindowTest::namesDifferingInLettersAToZShareTheirRows() {
    form.reset();
    Show(std::make_unique<TForm1>(QByteArray(R"({
        "ParamWatch": ["TO", "To", "ä", "Ä"],
        "OnParamMatch": "ParsParamMatch"})")));
    // TO and To share their rows and so show the last match of either; ä and Ä do not, though
    // the component matches them to each other with case ignored.
    const QString line = QString::fromUtf8("p TO=1 To=2 ä=3");
    Edit1()->setText(line);
    QCOMPARE(Shown(*form, "LBP_M"), QStringList({"True", "True", "True", "False"}));
    QCOMPARE(Shown(*form, "LBP_S"), QStringList({"2", "2", "3", "3"}));
}

void WindowTest::largeLineIsShownWhole() {
    QString line = "p";
    for (int entry = 0; entry < 100000; ++entry)
        line += " Mode=" + QString::number(entry);
    Edit1()->setText(line);
    QCOMPARE(Edit1()->text().size(), line.size());
    QCOMPARE(Box("Split")->model()->rowCount(), 100001);
    QCOMPARE(Box("LB_Params")->model()->rowCount(), 100000);
    QCOMPARE(Shown(*form, "LBP_S").first(), "99999");
}

void WindowTest::pastedMegabyteShowsWhatTheComponentFinds() {
    const QString tail = sampleLines[3].section(' ', 1);
    QString line = "p";
    while (line.size() + 1 + tail.size() <= (1 << 20))
        line += ' ' + tail;
    line.resize(1 << 20, ' ');
    Paste(Edit1(), line);
    QCOMPARE(Edit1()->text(), line);

    watcher::TVeltor component;
    ReadVeltorSettings(component, TForm1::StoredParsSettings(),
                       {{"ParsParamMatch", [](auto...) {}}, {"ParsSwitchMatch", [](auto...) {}}});
    component.Execute_LINE(line.toStdString());
    QVERIFY(component.FoundParams().size() > 60000);
    QCOMPARE(Shown(*form, "Split"), Rows(component.ParamString));
    QCOMPARE(Shown(*form, "LB_Params"), Rows(component.FoundParams()));
    QCOMPARE(Shown(*form, "LB_Par_SW"), Rows(component.FoundSwitches()));
    // Every repetition matches every watched name; the last one's References stay.
    QCOMPARE(Shown(*form, "LBP_M"), QStringList(8, "True"));
    QCOMPARE(Shown(*form, "LBP_S"),
             QStringList({"Asc", "Ascending", "DUX", "DUX", "QUIRL", "FALSE", R"(C:\)", R"(D:\)"}));
    QCOMPARE(Shown(*form, "LBS_M"), QStringList(3, "True"));
    QCOMPARE(Shown(*form, "LBS_S"), QStringList({"As.Pas", "As1.Pas", "Z.Log"}));
}

void WindowTest::pastedControlCharactersStayInTheirEntries_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<TShown>("expected");
    const QString none;

    // Only blanks and tabs separate; any other character belongs to its entry, and so to the
    // Reference it ends up in.
    const QString crLf = "p Mode=a\rb /Log:x\ny";
    TShown inside = Parsed(crLf, {"p", "Mode=a\rb", "/Log:x\ny"}, {"Mode=a\rb"}, {"Log:x\ny"});
    inside["LBP_M"] = QStringList{"True"} + QStringList(7, "  NO");
    inside["LBP_S"] = QStringList{"a\rb"} + QStringList(7, none);
    inside["LBS_M"] = QStringList{"  NO", "  NO", "True"};
    inside["LBS_S"] = QStringList{none, none, "x\ny"};
    QTest::newRow("CR and LF inside entries") << crLf << inside;

    const QString breaks = "p\r\nUser=u\r\n-Src";
    QTest::newRow("line breaks separate nothing") << breaks << Parsed(breaks, {breaks});

    const QString tabs = "p\tOrder=1\t\t-Src\t";
    TShown tabbed = Parsed(tabs, {"p", "Order=1", "-Src"}, {"Order=1"}, {"Src"});
    tabbed["LBP_M"] = QStringList{"  NO", "True"} + QStringList(6, "  NO");
    tabbed["LBP_S"] = QStringList{none, "1"} + QStringList(6, none);
    tabbed["LBS_M"] = QStringList{"True", "  NO", "  NO"};
    tabbed["LBS_S"] = QStringList(3, none);
    QTest::newRow("tabs separate") << tabs << tabbed;

    const QString others = "p \x01\x1b\x7f Password=\x0b\x0c\x1f";
    TShown other = Parsed(others, {"p", "\x01\x1b\x7f", "Password=\x0b\x0c\x1f"},
                          {"\x01\x1b\x7f", "Password=\x0b\x0c\x1f"});
    other["LBP_M"] = QStringList{"  NO", "  NO", "  NO", "True"} + QStringList(4, "  NO");
    other["LBP_S"] = QStringList{none, none, none, "\x0b\x0c\x1f"} + QStringList(4, none);
    QTest::newRow("other control characters") << others << other;

    const QString nul = QStringLiteral("p Mode=a") + QChar(0) + "b";
    TShown withNul = Parsed(nul, {"p", nul.mid(2)}, {nul.mid(2)});
    withNul["LBP_M"] = inside["LBP_M"];
    withNul["LBP_S"] = QStringList{nul.mid(7)} + QStringList(7, none);
    QTest::newRow("NUL inside an entry") << nul << withNul;
}

void WindowTest::pastedControlCharactersStayInTheirEntries() {
    QFETCH(QString, line);
    QFETCH(TShown, expected);
    Paste(Edit1(), line);
    CompareShown(*form, expected);
}

void WindowTest::focusStartsInTheWatchListAndFollowsTheTabOrder() {
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget()->objectName(), "LB_Par_W");
    QStringList visited;
    for (int step = 0; step < 11; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, QStringList({"LB_Par_SW_W", "LB_Params", "LB_Par_SW", "Edit1", "LBP_M",
                                   "LBS_M", "LB_CMD", "LBP_S", "LBS_S", "Split", "LB_Par_W"}));
}

void WindowTest::windowTakesItsPlaceAndOuterSize() {
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The frame is known once the window is active; the outer size then holds it.
    QCOMPARE(form->frameGeometry(), QRect(351, 258, 640, 480));
}

void WindowTest::controlsKeepTheirPlacesOnResize() {
    const QList<QWidget*> controls = form->findChildren<QWidget*>();
    const auto placesOf = [&controls] {
        QStringList places;
        for (const QWidget* control : controls) {
            const QRect place = control->geometry();
            places.push_back(QStringLiteral("%1 %2,%3 %4x%5")
                                 .arg(control->objectName())
                                 .arg(place.x())
                                 .arg(place.y())
                                 .arg(place.width())
                                 .arg(place.height()));
        }
        return places;
    };
    const QStringList before = placesOf();
    for (const QSize size : {QSize(900, 700), QSize(300, 200)}) {
        form->resize(size);
        QCOMPARE(placesOf(), before);
    }
}

void WindowTest::storedUseProgramParamsFalseEvaluatesTheStoredEntries() {
    form.reset();
    // The window's own settings, but with entries to evaluate instead of the program's arguments.
    QJsonObject settings = QJsonDocument::fromJson(TForm1::StoredParsSettings()).object();
    settings["useProgramParams"] = false;
    settings["ParamString"] = QJsonArray{"prog", "Mode=Stored", "/Log"};
    Show(CreateForm1(QJsonDocument(settings).toJson()));
    TShown expected =
        Parsed("prog Mode=Stored /Log ", {"prog", "Mode=Stored", "/Log"}, {"Mode=Stored"}, {"Log"});
    expected["LBP_M"] = QStringList{"True"} + QStringList(7, "  NO");
    expected["LBP_S"] = QStringList{"Stored"} + QStringList(7, "");
    expected["LBS_M"] = QStringList{"  NO", "  NO", "True"};
    expected["LBS_S"] = QStringList{"", "", ""};
    CompareShown(*form, expected);
}

namespace {

// The position of the character that a user sees first, at the left edge of the edit box's text.
// QLineEdit scrolls its text when it paints, so it is painted first.
int FirstShown(QLineEdit* Edit) {
    Edit->repaint();
    const QRect text = Edit->contentsRect();
    return Edit->cursorPositionAt(QPoint(text.left(), text.center().y()));
}

// The position at its right edge: the text's length when the line's end is in sight.
int LastShown(QLineEdit* Edit) {
    Edit->repaint();
    const QRect text = Edit->contentsRect();
    return Edit->cursorPositionAt(QPoint(text.right(), text.center().y()));
}

} // namespace

void WindowTest::lineSetByTheProgramShowsItsBeginning_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("line");
    // The stored line stands for the program's own, which is as long as its path and arguments.
    const QString stored = "prog " + QString("Mode=Quest ").repeated(12);
    QTest::newRow("at start-up") << "start-up" << stored;
    QTest::newRow("picked by mouse") << "mouse" << sampleLines[3];
    QTest::newRow("picked by keyboard") << "keyboard" << sampleLines[3];
    // The picked line was already in the edit box, its cursor moved to the end by the user.
    QTest::newRow("picked again") << "again" << sampleLines[3];
}

void WindowTest::lineSetByTheProgramShowsItsBeginning() {
    QFETCH(QString, how);
    QFETCH(QString, line);
    if (how == "start-up") {
        form.reset();
        QStringList entries = line.split(' ', Qt::SkipEmptyParts);
        Show(CreateForm1(QStringLiteral(R"({
            "ParamWatch": ["Mode"], "SwitchWatch": [], "useProgramParams": false,
            "ParamString": ["%1"]})")
                             .arg(entries.join(R"(", ")"))
                             .toUtf8()));
    } else if (how == "mouse") {
        ClickRow(Box("LB_CMD"), 3);
    } else if (how == "keyboard") {
        Box("LB_CMD")->setFocus();
        QTest::keyClick(Box("LB_CMD"), Qt::Key_End);
    } else {
        ClickRow(Box("LB_CMD"), 3);
        Edit1()->setFocus();
        QTest::keyClick(Edit1(), Qt::Key_End);
        ClickRow(Box("LB_CMD"), 3);
    }
    QVERIFY(Edit1()->text().startsWith(line.trimmed()));
    // Only a line wider than the box can hide its beginning.
    QVERIFY2(Edit1()->fontMetrics().horizontalAdvance(Edit1()->text()) >
                 Edit1()->contentsRect().width(),
             "the line fits the edit box");
    QCOMPARE(FirstShown(Edit1()), 0);
}

void WindowTest::typedTextKeepsTheCursorAtTheTyping() {
    ClickRow(Box("LB_CMD"), 3);
    Edit1()->setFocus();
    QTest::keyClick(Edit1(), Qt::Key_End);
    QTest::keyClicks(Edit1(), " Mode=Typed");
    QCOMPARE(Edit1()->cursorPosition(), Edit1()->text().size());
    QCOMPARE(LastShown(Edit1()), Edit1()->text().size());
}

void WindowTest::faultySettingsLeaveNoWindow() {
    form.reset();
    const qsizetype windows = QApplication::topLevelWidgets().size();
    QVERIFY_THROWS_EXCEPTION(SettingsError,
                             TForm1(QByteArray(R"({"OnSwitchMatch": "ParsSwichMatch"})")));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
