/*
 * Animates and paints a percentage of its own. setSmoothValue() starts a property animation, which
 * writes animatedValue step by step through setAnimatedValue(); each write schedules a repaint,
 * and paintEvent() sizes the fill from that number.
 */
#include "ui/kit/CustomProgressBar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyle>

CustomProgressBar::CustomProgressBar(QWidget* parent)
    : QProgressBar(parent), animation(new QPropertyAnimation(this, "animatedValue", this)) {
    setRange(0, 100);
    setTextVisible(false);
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::OutCubic);
}

void CustomProgressBar::setSmoothValue(int value) {
    animation->stop();
    // Starts from the value painted now, not from the last target, so an interrupted glide does
    // not jump: at 40 on the way to 60, a call with 80 runs from 40 to 80.
    animation->setStartValue(animatedValue_);
    animation->setEndValue(value);
    animation->start();
}

void CustomProgressBar::setAnimatedValue(int v) {
    animatedValue_ = v;
    update();
}

void CustomProgressBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int w = width();
    const int h = height();
    const int r = h / 4;
    painter.setBrush(QColor(230, 230, 230));
    painter.drawRoundedRect(QRect(2, 2, w - 4, h - 4), r, r);
    // The bar fills from its start: the right end in a right-to-left
    // language, with the gradient mirrored along.
    const bool rightToLeft = isRightToLeft();
    QLinearGradient fill(0, 0, w, 0);
    fill.setColorAt(rightToLeft ? 1 : 0, QColor(0, 191, 255));
    fill.setColorAt(rightToLeft ? 0 : 1, QColor(65, 105, 225));
    painter.setBrush(fill);
    // At width 204 and value 25 the fill is 0.25 * 200 = 50 pixels wide from x 2; right to left,
    // visualRect() moves it to x 152.
    const QRect filled(2, 2, static_cast<int>(animatedValue_ / 100.0 * (w - 4)), h - 4);
    painter.drawRoundedRect(QStyle::visualRect(layoutDirection(), rect(), filled), r, r);
    // The constructor turns the text off, so the number appears only after setTextVisible(true).
    if (isTextVisible()) {
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(animatedValue_) + "%");
    }
}
