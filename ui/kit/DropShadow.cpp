/*
 * Attaches a new shadow effect to a widget; setGraphicsEffect deletes the effect the widget had
 * before, so a repeated call replaces the shadow.
 */
#include "ui/kit/DropShadow.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

void applyDropShadow(QWidget* widget, int blur, QPoint offset, const QColor& colour) {
    auto* effect = new QGraphicsDropShadowEffect(widget);
    effect->setBlurRadius(blur);
    effect->setOffset(offset);
    effect->setColor(colour);
    widget->setGraphicsEffect(effect);
}
