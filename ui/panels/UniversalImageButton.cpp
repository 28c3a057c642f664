/*
 * Paints a small picture button entirely by itself, without the base class's painting. setImage
 * keeps the picture at full size and asks for a repaint; paintEvent scales a copy.
 */
#include "ui/panels/UniversalImageButton.h"

#include <QPainter>

UniversalImageButton::UniversalImageButton(QWidget* parent) : QPushButton(parent) {
    setFixedSize(20, 20);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("border:none;background:transparent;"));
}

void UniversalImageButton::setImage(const QPixmap& picture) {
    image = picture;
    update();
}

void UniversalImageButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect(), 1.0, 1.0);
    // A null picture leaves just the white square. A 32 x 16 picture scales to 16 x 8 and is drawn
    // at (2, 6) in the 20 x 20 button.
    if (!image.isNull()) {
        const QPixmap scaled = image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                           scaled);
    }
}
