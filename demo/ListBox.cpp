// SPDX-License-Identifier: MIT
#include "ListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// Gives every row the list box's item height instead of the height the style would choose.
class TItemHeightDelegate : public QStyledItemDelegate {
public:
    explicit TItemHeightDelegate(TListBox* Box) : QStyledItemDelegate(Box), box_(*Box) {}

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        QSize size = QStyledItemDelegate::sizeHint(Option, Index);
        if (box_.ItemHeight() > 0)
            size.setHeight(box_.ItemHeight());
        return size;
    }

private:
    const TListBox& box_;
};

} // namespace

TListBox::TListBox(QWidget* Parent) : QListView(Parent), rows_(new QStringListModel(this)) {
    setModel(rows_);
    setItemDelegate(new TItemHeightDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    // Rows wider than the box are cut at its edge, as list boxes do, not scrolled or shortened.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
}

QStringList TListBox::Items() const {
    return rows_->stringList();
}

void TListBox::setItems(const QStringList& Rows) {
    // Rows are refilled on every keystroke, and mostly only a few of them change. Those are
    // replaced one by one, so that the box repaints just them; a new list of rows would have the
    // whole box laid out and painted again, which costs more once more than a few rows differ.
    constexpr int fewRows = 8;
    QList<int> changed;
    if (Rows.size() == rows_->rowCount()) {
        const QStringList shown = rows_->stringList();
        for (int row = 0; row < Rows.size() && changed.size() <= fewRows; ++row) {
            if (Rows[row] != shown[row])
                changed.push_back(row);
        }
    }
    if (Rows.size() != rows_->rowCount() || changed.size() > fewRows) {
        rows_->setStringList(Rows);
    } else {
        selectionModel()->clear();
        for (const int row : changed)
            setRow(row, Rows[row]);
    }
    scrollToTop();
}

int TListBox::Count() const {
    return rows_->rowCount();
}

QString TListBox::Row(int Index) const {
    return rows_->index(Index).data().toString();
}

void TListBox::setRow(int Index, const QString& Text) {
    rows_->setData(rows_->index(Index), Text);
}

int TListBox::ItemIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

int TListBox::ItemHeight() const {
    return itemHeight_;
}

void TListBox::setItemHeight(int Pixels) {
    itemHeight_ = Pixels;
    // Uniform rows are measured once; a new height has to be measured again.
    scheduleDelayedItemsLayout();
}

void TListBox::mousePressEvent(QMouseEvent* Event) {
    pressedOnRow_ = indexAt(Event->position().toPoint()).isValid();
    QListView::mousePressEvent(Event);
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* Event) {
    // The second press of a double click may arrive as the double click alone; it is a click of
    // its own all the same.
    pressedOnRow_ = indexAt(Event->position().toPoint()).isValid();
    QListView::mouseDoubleClickEvent(Event);
}

void TListBox::mouseReleaseEvent(QMouseEvent* Event) {
    QListView::mouseReleaseEvent(Event);
    // A press that began on a row picks whatever row the selection ends on, even after a drag.
    const bool picked = pressedOnRow_;
    pressedOnRow_ = false;
    if (picked && ItemIndex() >= 0)
        emit Click();
}

void TListBox::keyPressEvent(QKeyEvent* Event) {
    const int before = ItemIndex();
    QListView::keyPressEvent(Event);
    const int after = ItemIndex();
    if (after >= 0 && after != before)
        emit Click();
}
