/*
 * Holds two values: `on` changes at once, while `progress` trails behind it. A press and setOn()
 * both go through animateTo(), whose animation writes the property by setProgress(), and each
 * write asks for a repaint. Painting reads `progress` alone.
 */
#include "ui/kit/TogglerButton.h"

#include <QPainter>
#include <QPropertyAnimation>

#include "shell/hub/OzraIntermidate.h"

// The animation finds the property by this name, so it must match the Q_PROPERTY declaration.
TogglerButton::TogglerButton(QWidget* parent)
    : QWidget(parent), animation(new QPropertyAnimation(this, "progress", this)) {
    setCursor(Qt::PointingHandCursor);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
}

QSize TogglerButton::sizeHint() const {
    return {100, 50};
}

void TogglerButton::animateTo(bool state) {
    animation->stop();
    // Starting from the present value avoids a jump when the switch is flipped midway: at 0.4 on
    // the way up, it runs from 0.4 back to 0.
    animation->setStartValue(progress);
    animation->setEndValue(state ? 1.0 : 0.0);
    animation->start();
}

void TogglerButton::setOn(bool state) {
    // There is no test for an unchanged state, so toggled is emitted on every call; a slot that
    // calls setOn() on the same switch would recurse.
    on = state;
    animateTo(state);
    emit toggled(state);
}

void TogglerButton::setProgress(double p) {
    progress = p;
    update();
}

void TogglerButton::mousePressEvent(QMouseEvent* /*event*/) {
    on = !on;
    animateTo(on);
    emit toggled(on);
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->udtOnOffVcamLabelSig(on);
    }
}

void TogglerButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor off(0xc3, 0xc3, 0xc3);
    const QColor onColour(0x00, 0xe6, 0x76);
    // Linear blend per channel: red goes from 195 to 0, so half way it is 97.
    auto mix = [this](int a, int b) { return static_cast<int>(a + (b - a) * progress); };
    const QColor track(mix(off.red(), onColour.red()), mix(off.green(), onColour.green()),
                       mix(off.blue(), onColour.blue()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const double d = r.height() - 2;
    painter.setBrush(Qt::white);
    // In a 100 x 50 widget the track is 98 x 48 at (1, 1) and the knob 46 wide, so its left edge
    // runs from 2 to 52, one pixel inside the track at both ends.
    painter.drawEllipse(QRectF(r.left() + 1 + (r.width() - d - 2) * progress, r.top() + 1, d, d));
}
