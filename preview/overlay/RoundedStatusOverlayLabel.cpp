/*
 * Draws the overlay notice by hand instead of leaving it to QLabel. The text and font come from
 * the label, and sizeHint and paintEvent use matching margins, so a label given its hinted size
 * has room for its line.
 */
#include "preview/overlay/RoundedStatusOverlayLabel.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/CompositingFallback.h"

RoundedStatusOverlayLabel::RoundedStatusOverlayLabel(QWidget* parent) : QLabel(parent) {
}

RoundedStatusOverlayLabel::~RoundedStatusOverlayLabel() = default;

void RoundedStatusOverlayLabel::setBackgroundColor(const QColor& color) {
    if (color == background_) {
        return;
    }
    background_ = color;
    update();
}

QSize RoundedStatusOverlayLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // The 28 and 14 are twice the 14 and 7 pixel insets paintEvent gives the text. A 100 wide text
    // in a 16 high font gives 128 x 34, since 30 is under the minimum; a 24 high font gives 38.
    return QSize(metrics.horizontalAdvance(text()) + 28, std::max(metrics.height() + 14, 34));
}

void RoundedStatusOverlayLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!CompositingFallback::opaqueWindows()) {
        // Source mode replaces the old pixels with transparency; with SourceOver, painting a
        // transparent colour would change nothing and the corners would keep what was there.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, background_);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect().adjusted(14, 7, -14, -7), Qt::AlignCenter | Qt::TextSingleLine, text());
}
