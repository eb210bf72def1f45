// SPDX-License-Identifier: MIT
// When a list box reports a click: once for every mouse click on a row and every move of the
// selection by the keyboard, never without a selected row.

#include "ListBox.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// One user action on the list box, written as "click ROW", "double-click ROW", "ctrl-click ROW",
// "click below the rows", "drag FROM TO" or "key NAME".
void Act(TListBox& Box, const QString& Action) {
    const QStringList words = Action.split(' ');
    const auto rowCentre = [&Box](const QString& row) {
        return Box.visualRect(Box.model()->index(row.toInt(), 0)).center();
    };
    QWidget* area = Box.viewport();
    if (words[0] == "click" && words[1] == "below") {
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(10, area->height() - 2));
    } else if (words[0] == "click") {
        QTest::mouseClick(area, Qt::LeftButton, {}, rowCentre(words[1]));
    } else if (words[0] == "ctrl-click") {
        QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, rowCentre(words[1]));
    } else if (words[0] == "double-click") {
        QTest::mouseClick(area, Qt::LeftButton, {}, rowCentre(words[1]));
        QTest::mouseDClick(area, Qt::LeftButton, {}, rowCentre(words[1]));
        QTest::mouseRelease(area, Qt::LeftButton, {}, rowCentre(words[1]));
    } else if (words[0] == "drag") {
        QTest::mousePress(area, Qt::LeftButton, {}, rowCentre(words[1]));
        QTest::mouseMove(area, rowCentre(words[2]));
        QTest::mouseRelease(area, Qt::LeftButton, {}, rowCentre(words[2]));
    } else if (words[0] == "key") {
        const QMap<QString, Qt::Key> keys = {{"Down", Qt::Key_Down},   {"Up", Qt::Key_Up},
                                             {"Home", Qt::Key_Home},   {"End", Qt::Key_End},
                                             {"Space", Qt::Key_Space}, {"G", Qt::Key_G}};
        QTest::keyClick(&Box, keys.value(words[1]));
    } else {
        qFatal("unknown action %s", qPrintable(Action));
    }
}

} // namespace

class ListBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clicks_data();
    void clicks();
    void replacingTheRowsDropsTheSelectionAndShowsTheFirstRow();

private:
    std::unique_ptr<TListBox> box;
};

void ListBoxTest::init() {
    box = std::make_unique<TListBox>();
    box->setItemHeight(13);
    box->resize(200, 100);
    box->setItems({"alpha", "beta", "gamma", "delta"});
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    box->setFocus();
}

void ListBoxTest::cleanup() {
    box.reset();
}

void ListBoxTest::clicks_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("selected");

    QTest::newRow("click on a row") << QStringList() << "click 1" << 1 << 1;
    QTest::newRow("click on the selected row") << QStringList{"click 1"} << "click 1" << 1 << 1;
    QTest::newRow("double click is two clicks") << QStringList() << "double-click 2" << 2 << 2;
    QTest::newRow("click below the rows") << QStringList() << "click below the rows" << 0 << -1;
    QTest::newRow("drag picks the row let go on") << QStringList() << "drag 0 2" << 1 << 2;
    QTest::newRow("ctrl-click drops the selection")
        << QStringList{"click 1"} << "ctrl-click 1" << 0 << -1;
    QTest::newRow("key moves the selection") << QStringList{"click 1"} << "key Down" << 1 << 2;
    QTest::newRow("key to the last row") << QStringList() << "key End" << 1 << 3;
    QTest::newRow("key that cannot move") << QStringList{"key End"} << "key End" << 0 << 3;
    QTest::newRow("key past the first row") << QStringList{"click 0"} << "key Up" << 0 << 0;
    QTest::newRow("space selects the current row")
        << QStringList{"click 2", "ctrl-click 2"} << "key Space" << 1 << 2;
    QTest::newRow("typing a row's first letter") << QStringList() << "key G" << 1 << 2;
}

void ListBoxTest::clicks() {
    QFETCH(QStringList, before);
    QFETCH(QString, action);
    QFETCH(int, clicks);
    QFETCH(int, selected);
    for (const QString& step : before)
        Act(*box, step);
    QSignalSpy spy(box.get(), &TListBox::Click);
    Act(*box, action);
    QCOMPARE(spy.count(), clicks);
    QCOMPARE(box->ItemIndex(), selected);
}

void ListBoxTest::replacingTheRowsDropsTheSelectionAndShowsTheFirstRow() {
    QStringList many;
    for (int row = 0; row < 100; ++row)
        many.push_back(QString::number(row));
    box->setItems(many);
    box->setCurrentIndex(box->model()->index(90, 0));
    box->scrollTo(box->currentIndex());
    QCOMPARE(box->ItemIndex(), 90);
    QVERIFY(box->indexAt(QPoint(5, 5)).row() > 0);

    box->setItems(many);
    QCOMPARE(box->ItemIndex(), -1);
    QCOMPARE(box->indexAt(QPoint(5, 5)).row(), 0);
}

QTEST_MAIN(ListBoxTest)
#include "ListBoxTest.moc"
