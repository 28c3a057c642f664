/*
 * Drags the parent window by its title area: the press stores the pointer's offset from the window
 * frame, and each move subtracts it from the pointer's global position. Without a parent, or while
 * setMaxState has set maximized, both handlers return early.
 */
#include "ui/kit/ozradragablewidget.h"

#include <QMouseEvent>

#include "shell/hub/OzraIntermidate.h"

ozradragablewidget::ozradragablewidget(QWidget* parent) : QWidget(parent) {
}

void ozradragablewidget::setMaxState(int state) {
    maximized = state != 0;
}

void ozradragablewidget::mousePressEvent(QMouseEvent* event) {
    QWidget* window = parentWidget();
    if (maximized || window == nullptr) {
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Pressing at (500,300) on a frame at (400,250) stores (100,50); moving to (520,310) then
        // puts the window at (420,260).
        dragOffset = event->globalPosition().toPoint() - window->frameGeometry().topLeft();
    }
    event->accept();
}

void ozradragablewidget::mouseMoveEvent(QMouseEvent* event) {
    QWidget* window = parentWidget();
    if (maximized || window == nullptr) {
        return;
    }
    if (event->buttons() & Qt::LeftButton) {
        window->move(event->globalPosition().toPoint() - dragOffset);
        event->accept();
    }
}

void ozradragablewidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->maxToggleDoubleClickSig();
    }
    QWidget::mouseDoubleClickEvent(event);
}
