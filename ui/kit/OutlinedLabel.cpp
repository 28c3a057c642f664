/*
 * Collects the text of all lines in one path, so that a single drawPath fills the glyphs white and
 * strokes their edges black.
 */
#include "ui/kit/OutlinedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

OutlinedLabel::OutlinedLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
}

void OutlinedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const QStringList lines = text().split(QLatin1Char('\n'));
    const int spacing = metrics.lineSpacing();
    // addText wants a baseline, not a top edge, hence the ascent. Height 100, spacing 20, ascent
    // 15 and two lines give 15 + (100 - 40) / 2 = 45, then 65.
    int baseline = metrics.ascent() + (height() - spacing * static_cast<int>(lines.size())) / 2;
    QPainterPath path;
    for (const QString& line : lines) {
        const int x = (width() - metrics.horizontalAdvance(line)) / 2;
        path.addText(x, baseline, font(), line);
        baseline += spacing;
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(path);
}
