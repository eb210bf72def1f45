// SPDX-License-Identifier: MIT
#pragma once

#include <QListView>
#include <QStringList>
#include <QStringListModel>

// A list box: rows of text, one selected at most. It is a view over its own string list model
// with rows of one height, so that even a hundred thousand rows are filled and shown at once.
// `Click` is raised when the user picks a row with the mouse (the selected one included) or
// moves the selection with the keyboard, and only while a row is selected.
class TListBox : public QListView {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE setItems)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE setItemHeight)

public:
    explicit TListBox(QWidget* Parent = nullptr);

    QStringList Items() const;
    // Replaces every row; the selection is lost and the first row is shown.
    void setItems(const QStringList& Rows);

    int Count() const;
    QString Row(int Index) const;
    void setRow(int Index, const QString& Text);

    // The selected row, or -1.
    int ItemIndex() const;

    int ItemHeight() const;
    void setItemHeight(int Pixels);

signals:
    void Click();

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    QStringListModel* rows_;
    int itemHeight_ = 0;
    bool pressedOnRow_ = false;
};
