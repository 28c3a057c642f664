/*
 * Makes a round picture by clipping a painter to a circle; the clip has to be set before
 * drawPixmap, as it affects only later drawing.
 */
#include "ui/kit/RoundPixmap.h"

#include <QPainter>
#include <QPainterPath>

QPixmap makeRoundPixmap(const QString& path, int diameter) {
    const QPixmap source(path);
    QPixmap round(diameter, diameter);
    // A new QPixmap has undefined pixels; clearing it covers both the early return and the corners
    // outside the circle.
    round.fill(Qt::transparent);
    if (source.isNull()) {
        return round;
    }
    const QPixmap scaled =
        source.scaled(diameter, diameter, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPainter painter(&round);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(0, 0, diameter, diameter);
    painter.setClipPath(circle);
    painter.drawPixmap(QRect(0, 0, diameter, diameter), scaled);
    return round;
}
