// SPDX-License-Identifier: MIT
#include "SpeedButton.h"

#include <QBitmap>
#include <QIcon>
#include <QImage>

TSpeedButton::TSpeedButton(QWidget* Parent) : QToolButton(Parent) {
    setFocusPolicy(Qt::NoFocus);
}

QPixmap TSpeedButton::Glyph() const {
    return glyph_;
}

void TSpeedButton::setGlyph(const QPixmap& Picture) {
    glyph_ = Picture;
    QPixmap shown = Picture;
    if (!shown.isNull()) {
        const QImage image = Picture.toImage();
        const QColor transparent = image.pixelColor(0, image.height() - 1);
        shown.setMask(Picture.createMaskFromColor(transparent, Qt::MaskInColor));
    }
    setIcon(QIcon(shown));
}
