// SPDX-License-Identifier: MIT
// What start-up costs any Qt program: one empty window of the demo's size, shown, nothing else.
// The start-up of the demo is measured against it. Given the argument "text", the window shows one
// line of text, to tell what the first text of a program costs (the font system, a font, glyphs).

#include "ShownReport.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(640, 480);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0)
        (new QLabel(QStringLiteral("Commandline"), &window))->move(8, 8);
    ReportShown(window);
    window.show();
    return QApplication::exec();
}
