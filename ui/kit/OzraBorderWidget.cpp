/*
 * Drags the window by keeping the grabbed point under the pointer: a press at (130, 90) on a
 * window at (100, 50) stores (30, 40), which each move subtracts again.
 */
#include "ui/kit/OzraBorderWidget.h"

#include <QMouseEvent>

OzraBorderWidget::OzraBorderWidget(QWidget* parent) : QWidget(parent) {
}

void OzraBorderWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    event->accept();
}

void OzraBorderWidget::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        move(event->globalPosition().toPoint() - dragOffset);
        event->accept();
    }
}
