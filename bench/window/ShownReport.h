// SPDX-License-Identifier: MIT
#pragma once

// For timing the start-up from outside (bench/window/startup.py): the program writes the line
// "shown" on its standard output as soon as its window has been painted for the first time, and
// then leaves its message loop. The demo's start-up probe and the bare program it is measured
// against both take it in, so that both report in the very same way.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>

namespace shown_report {

class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(QWidget& Window) : QObject(&Window), window_(Window) {
        Window.installEventFilter(this);
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == &window_ && Event->type() == QEvent::Paint) {
            window_.removeEventFilter(this);
            // Queued, so that it runs once this paint, its children's and the flush are done.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fputs("shown\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& window_;
};

} // namespace shown_report

// Call before the window is shown.
inline void ReportShown(QWidget& Window) {
    new shown_report::TFirstPaint(Window);
}
