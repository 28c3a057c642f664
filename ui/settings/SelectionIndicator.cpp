/*
 * Paints a round mark from two flags, whose setters ask for a repaint only on a real change.
 */
#include "ui/settings/SelectionIndicator.h"

#include <QPainter>

SelectionIndicator::SelectionIndicator(QWidget* parent) : QWidget(parent) {
}

void SelectionIndicator::setChecked(bool value) {
    if (checked != value) {
        checked = value;
        update();
    }
}

void SelectionIndicator::setHover(bool value) {
    if (hover != value) {
        hover = value;
        update();
    }
}

void SelectionIndicator::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring(0xD2, 0xD2, 0xDC);
    const QColor fill(0xFF, 0xFF, 0xFF);
    // Checked wins over hover: a checked mark looks the same with the pointer on it.
    if (hover && !checked) {
        ring = QColor(0xBF, 0xAA, 0xFF);
    }
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(167, 123, 250, 34));
        painter.drawEllipse(rect());
        ring = QColor(0xA7, 0x7B, 0xFA);
    }
    painter.setPen(QPen(ring, 1.7, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(fill);
    // Inset by 1 so that the pen, 1.7 wide with half of it outside the path, stays within the
    // widget instead of being clipped.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xA7, 0x7B, 0xFA));
        painter.drawEllipse(QRectF(rect()).adjusted(5, 5, -5, -5));
    }
}
