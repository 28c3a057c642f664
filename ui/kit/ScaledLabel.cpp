/*
 * Paints its own rounded picture first and lets QLabel draw on top, and turns a left release into
 * clicked() before the base class sees the event.
 */
#include "ui/kit/ScaledLabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

ScaledLabel::ScaledLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAlignment(Qt::AlignCenter);
}

void ScaledLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A slot of clicked() may delete this label. The QPointer then turns null, and the base
        // handler must not run on the dead object.
        const QPointer<ScaledLabel> self(this);
        emit clicked();
        if (!self) {
            event->accept();
            return;
        }
    }
    QLabel::mouseReleaseEvent(event);
}

void ScaledLabel::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before QLabel::paintEvent opens another, because a
        // widget takes only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 3, 3);
        painter.setClipPath(clip);
        if (!pixmap.isNull()) {
            const QPixmap scaled =
                pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                               scaled);
        }
    }
    QLabel::paintEvent(event);
}
