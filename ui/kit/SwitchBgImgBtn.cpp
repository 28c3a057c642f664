/*
 * Filters its own events to swap the icon, with hoverShown kept in step with the picture. The
 * filter runs before the button's event handling, so enter and leave are dealt with here and other
 * events pass on.
 */
#include "ui/kit/SwitchBgImgBtn.h"

#include <QEvent>

SwitchBgImgBtn::SwitchBgImgBtn(QWidget* parent)
    : QPushButton(parent),
      hoverPixmap(QStringLiteral(":/images/main/close_red.svg")),
      normalPixmap(QStringLiteral(":/images/main/close_black.svg")) {
    setIcon(QIcon(normalPixmap));
    setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    setCursor(Qt::PointingHandCursor);
    // Without this registration eventFilter would not receive the button's own events.
    installEventFilter(this);
}

bool SwitchBgImgBtn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this) {
        if (event->type() == QEvent::Enter) {
            setIcon(QIcon(hoverPixmap));
            hoverShown = true;
            // Returning true ends delivery, so QPushButton's own enter handling does not run;
            // leave is treated alike.
            return true;
        }
        if (event->type() == QEvent::Leave) {
            setIcon(QIcon(normalPixmap));
            hoverShown = false;
            return true;
        }
    }
    return QPushButton::eventFilter(watched, event);
}
