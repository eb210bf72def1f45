// SPDX-License-Identifier: MIT
// A program built like the demo from the same code: it builds the window, prints what the window
// shows and ends. Its own arguments are the ones the window evaluates.
//   PROBE_SETTINGS=FILE  build the window with these stored settings of Pars instead
//   PROBE_PICK=samples   then pick every sample line in turn with the mouse and print what the
//                        window shows after each
//   PROBE_LEAVE=exit-button | close-window  then leave through that way and return what the
//                                           application's message loop returns

#include "Program.h"
#include "ShownText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    const std::unique_ptr<QApplication> Application = InitialiseApplication(argc, argv);
    if (!Application)
        return 1;

    QByteArray settings = TForm1::StoredParsSettings();
    if (const QString path = qEnvironmentVariable("PROBE_SETTINGS"); !path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        settings = file.readAll();
    }
    const std::unique_ptr<TForm1> Form1 = CreateForm1(settings);
    if (!Form1)
        return 1;
    Form1->show();
    const auto describe = [&Form1] {
        std::fputs(Describe(*Form1).toStdString().c_str(), stdout);
        std::fflush(stdout);
    };
    describe();

    if (qEnvironmentVariable("PROBE_PICK") == "samples") {
        auto* samples = Form1->findChild<QAbstractItemView*>("LB_CMD");
        for (int row = 0; row < samples->model()->rowCount(); ++row) {
            const QRect place = samples->visualRect(samples->model()->index(row, 0));
            QTest::mouseClick(samples->viewport(), Qt::LeftButton, {}, place.center());
            std::fputs("\n", stdout);
            describe();
        }
    }

    const QString leave = qEnvironmentVariable("PROBE_LEAVE");
    if (leave == "exit-button") {
        auto* button = Form1->findChild<QAbstractButton*>("SpeedButton1");
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    } else if (leave == "close-window") {
        QTimer::singleShot(0, Form1.get(), [&Form1] { Form1->close(); });
    } else {
        return 0;
    }
    return Application->exec();
}
