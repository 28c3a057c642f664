/*
 * Swaps the label's picture only on enter and leave and scales it at that moment, so filling the
 * pictures or resizing the label does not by itself change what is shown.
 */
#include "ui/kit/HoverLabel.h"

HoverLabel::HoverLabel(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_MouseTracking);
}

void HoverLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    setPixmap(hoverPixmap.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void HoverLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    setPixmap(normalPixmap.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
