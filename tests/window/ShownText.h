// SPDX-License-Identifier: MIT
#pragma once

// Reads what the window's controls show, by their object names, the way a user sees them.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

// The edit box and the list boxes, in the order in which they are described.
extern const QStringList shownControls;

// The rows of a list box, or the text of the edit box as a single row.
QStringList Shown(const QWidget& Form, const QString& Control);

// What every control of `shownControls` shows, one line per row: the control's name, a tab, the
// row's text.
QString Describe(const QWidget& Form);

// Reads a description back into rows by control; a control without rows is absent.
QMap<QString, QStringList> ReadDescription(const QString& Description);
