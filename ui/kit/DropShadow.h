#pragma once

#include <QColor>
#include <QPoint>

class QWidget;

// Gives `widget` a drop shadow of `blur` pixels at `offset` in `colour`
// (the frameless cards' grey one by default); the effect is owned by the
// widget. GUI thread.
void applyDropShadow(QWidget* widget, int blur, QPoint offset = {},
                     const QColor& colour = QColor(Qt::gray));
