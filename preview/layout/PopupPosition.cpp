/*
 * Finds the screen showing most of the anchor, cuts the anchor's global rectangle down to it and
 * shifts the wanted point until the popup fits there.
 */
#include "preview/layout/PopupPosition.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace preview {

QPoint clampPopupInto(QPoint p, QSize size, const QRect& area) {
    int x = std::max(p.x(), area.left());
    int y = std::max(p.y(), area.top());
    // QRect::right() is left + width - 1, hence the + 1. In an area 800 wide from 0, a popup 200
    // wide wanted at 700 moves to 600.
    if (x + size.width() > area.right() + 1) {
        x = area.right() + 1 - size.width();
    }
    if (y + size.height() > area.bottom() + 1) {
        y = area.bottom() + 1 - size.height();
    }
    // A popup larger than the area keeps its top left corner visible.
    return QPoint(std::max(x, area.left()), std::max(y, area.top()));
}

QPoint popupPositionInWindow(const QWidget* anchor, QSize size, QPoint wanted) {
    if (anchor == nullptr) {
        return QPoint(0, 0);
    }
    const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QScreen* best = nullptr;
    qint64 bestArea = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(global);
        const qint64 area = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        // Starting from -1, the first screen wins even without overlap; ties keep the earlier one.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (best == nullptr) {
        best = QGuiApplication::screenAt(global.center());
    }
    if (best == nullptr) {
        best = QGuiApplication::primaryScreen();
    }
    if (best == nullptr) {
        return anchor->mapToGlobal(wanted);
    }
    QRect visible = global.intersected(best->geometry());
    if (visible.isEmpty()) {
        visible = global;
    }
    return clampPopupInto(global.topLeft() + wanted, size, visible);
}

}  // namespace preview
