#include "ui/kit/ClickableLabel.h"

#include <QMouseEvent>
#include <QPointer>

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A receiver may delete this label (it should use deleteLater);
        // nothing of it is touched afterwards.
        const QPointer<ClickableLabel> self(this);
        emit clicked();
        if (!self) {
            event->accept();
            return;
        }
    }
    QLabel::mouseReleaseEvent(event);
}
