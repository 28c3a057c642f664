/*
 * Shows hover by replacing the widget's whole style sheet, so whatever else was set there is gone
 * on enter and comes back only through normalStyle.
 */
#include "ui/kit/HoverWidget.h"

#include <QMouseEvent>

HoverWidget::HoverWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
}

void HoverWidget::enterEvent(QEnterEvent* event) {
    if (hoverEnabled) {
        setStyleSheet(QStringLiteral("background:rgb(128,128,128);"));
    }
    QWidget::enterEvent(event);
}

void HoverWidget::leaveEvent(QEvent* event) {
    if (hoverEnabled) {
        setStyleSheet(normalStyle);
    }
    QWidget::leaveEvent(event);
}

void HoverWidget::mouseReleaseEvent(QMouseEvent* event) {
    emit clicked();
    // The base handler is not called, and accepting keeps the release from travelling on to the
    // parent.
    event->accept();
}
