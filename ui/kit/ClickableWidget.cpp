/*
 * Sets up a styled panel and reports mouse releases on it as clicked().
 */
#include "ui/kit/ClickableWidget.h"

#include <QMouseEvent>

ClickableWidget::ClickableWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MouseTracking);
    // A QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("QWidget { background: rgb(243, 244, 246); border-radius: 14px; }"));
}

void ClickableWidget::mouseReleaseEvent(QMouseEvent* event) {
    emit clicked();
    // Accepting keeps the release from going on to the parent widget.
    event->accept();
}
