/*
 * Paints a picture clipped to a circle in place of the normal button look; the base paintEvent is
 * not called, so neither text nor frame is drawn.
 */
#include "ui/kit/roundbutton.h"

#include <QPainter>
#include <QPainterPath>

roundbutton::roundbutton(QWidget* parent) : QPushButton(parent) {
}

void roundbutton::paintEvent(QPaintEvent* /*event*/) {
    if (!hasPixmap) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    pixmap =
        pixmap.scaled(diameter, diameter, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPainterPath circle;
    circle.addEllipse(0, 0, diameter, diameter);
    // The clip must be set before drawPixmap, or the square's corners would show.
    painter.setClipPath(circle);
    painter.drawPixmap(QRect(0, 0, diameter, diameter), pixmap);
}
