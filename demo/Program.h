// SPDX-License-Identifier: MIT
#pragma once

// The program's start-up, shared by `main` and the test probes so that both build the window in
// the same way.

#include "Unit1.h"

#include <QApplication>
#include <QByteArray>

#include <memory>

// Creates the application object and prepares the process for the window (see
// PrepareApplication). When there is no display to open a window on, says so on stderr and
// returns null, or ends the process with exit code 1 when the toolkit finds out only itself.
std::unique_ptr<QApplication> InitialiseApplication(int& Argc, char** Argv);

// Gives the process a UTF-8 character type, so that text crosses between Qt and the component
// as UTF-8 and the component's case rules see characters; registers the fonts that stand in for
// the window's font; sets the application's icon.
void PrepareApplication();

// Creates the main window from its stored settings and places it. When those settings are faulty,
// says what is wrong on stderr and returns null.
std::unique_ptr<TForm1> CreateForm1(const QByteArray& ParsSettings = TForm1::StoredParsSettings());
