/*
 * Paints one spinner frame by drawing the same vertical spoke twelve times while the painter turns
 * 30 degrees between them. Coordinates are logical, with the origin at the centre; the pixmap's
 * ratio maps them to device pixels.
 */
#include "preview/push/PushSpinner.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

namespace preview {

QPixmap drawPushSpinner(int side, double pixelRatio, int phase) {
    const double ratio = std::clamp(pixelRatio, 1.0, 4.0);
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * ratio)));
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(side / 2.0, side / 2.0);
    const double stroke = std::max(side * 0.065, 3.0);
    const QPointF outer(0, -0.39 * side);
    const QPointF inner(0, -0.245 * side);
    for (int i = 0; i < 12; ++i) {
        // k is the spoke's distance from the head. With phase 3, spoke 3 has k 0 and alpha 255,
        // spoke 4 has alpha 236, and spoke 2 has k 11 and alpha 48.
        const int k = (i - phase + 12) % 12;
        const int alpha = (11 - k) * 207 / 11 + 48;
        painter.setPen(QPen(QColor(0, 0, 0, std::min(2 * alpha / 3, 150)), stroke + 2,
                            Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(outer, inner);
        painter.setPen(QPen(QColor(235, 245, 255, alpha), stroke, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(outer, inner);
        painter.rotate(30);
    }
    return pixmap;
}

}  // namespace preview
