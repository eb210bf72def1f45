// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QToolButton>

// A picture button that never takes the keyboard focus. Its glyph is drawn with the colour of the
// glyph's bottom-left pixel left out, so the picture's background shows the button's face.
class TSpeedButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QPixmap Glyph READ Glyph WRITE setGlyph)

public:
    explicit TSpeedButton(QWidget* Parent = nullptr);

    QPixmap Glyph() const;
    void setGlyph(const QPixmap& Picture);

private:
    QPixmap glyph_;
};
