/*
 * Enter and leave only record the hover state and ask for a repaint; paintEvent then picks the
 * picture through shownPixmap. As paintEvent never calls the base class, the style's own button
 * look, icon included, is not drawn.
 */
#include "ui/kit/ImageButton.h"

#include <QPainter>

ImageButton::ImageButton(QWidget* parent) : QPushButton(parent) {
    setAttribute(Qt::WA_MouseTracking);
    setCursor(Qt::PointingHandCursor);
}

const QPixmap& ImageButton::shownPixmap() const {
    // Falls back to normalPixmap, which may be null as well, so paintEvent still tests the result.
    return (hovered && !hoverPixmap.isNull()) ? hoverPixmap : normalPixmap;
}

void ImageButton::enterEvent(QEnterEvent* event) {
    hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
    hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void ImageButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap& picture = shownPixmap();
    if (!picture.isNull()) {
        painter.drawPixmap(rect(), picture);
    }
    if (!text().isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}
