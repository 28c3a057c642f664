/*
 * Tells how windows are related, and raises, attaches and places them. Two separate links matter
 * here: the parent chain of the widgets and the transient-parent chain of their native windows. A
 * native window may not exist yet, so the code either accepts a null handle or forces its creation
 * first.
 */
#include "shell/WindowOperations.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace shell {

bool isWindowRelatedTo(const QWidget* w, const QWidget* a) {
    if (w == nullptr || a == nullptr) {
        return false;
    }
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (p == a) {
            return true;
        }
    }
    // A window tied to its owner only by attachToOwner has no widget parent leading there, so the
    // native chain is walked too.
    const QWindow* target = a->windowHandle();
    if (target == nullptr) {
        return false;
    }
    for (const QWindow* n = w->window()->windowHandle(); n != nullptr; n = n->transientParent()) {
        if (n == target) {
            return true;
        }
    }
    return false;
}

void bringWindowToFront(QWidget* w) {
    if (w == nullptr) {
        return;
    }
    std::vector<QWindow*> chain;
    for (QWindow* n = w->window()->windowHandle(); n != nullptr; n = n->transientParent()) {
        chain.push_back(n);
    }
    std::reverse(chain.begin(), chain.end());
    for (QWindow* n : chain) {
        if (n->windowStates() & Qt::WindowMinimized) {
            // Only the minimised bit is cleared, so a maximised window comes back maximised.
            n->setWindowStates(n->windowStates() & ~Qt::WindowMinimized);
        }
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void attachToOwner(QWidget* w, QWidget* o) {
    if (w == nullptr || o == nullptr) {
        return;
    }
    // winId() is called for its side effect: it creates the native window that windowHandle()
    // returns below.
    w->winId();
    o->window()->winId();
    QWindow* window = w->windowHandle();
    QWindow* owner = o->window()->windowHandle();
    if (window != nullptr && owner != nullptr && window->transientParent() != owner) {
        window->setTransientParent(owner);
    }
}

void centreOverOwner(QWidget* w, const QWidget* o) {
    if (w == nullptr || o == nullptr) {
        return;
    }
    const QRect frame = o->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) {
        screen = o->screen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // This is the current size without the window frame, so w must have its final size before the
    // call.
    const QRect own = w->rect();
    int x = frame.center().x() - own.width() / 2;
    int y = frame.center().y() - own.height() / 2;
    // right() is left + width - 1, hence the + 1. On an area from 0 to 1919, a 400 wide window
    // centred at 1900 wants x = 1700 and gets 1919 - 400 + 1 = 1520. If w is larger than the area,
    // the outer max wins and its left or top edge stays visible.
    x = std::max(area.left(), std::min(x, area.right() - own.width() + 1));
    y = std::max(area.top(), std::min(y, area.bottom() - own.height() + 1));
    w->move(x, y);
}

// Returns at once, without waiting for the dialog to close. The dialog deletes itself on closing,
// so a caller must not keep a plain pointer to it. Sizing comes before centring, which uses the
// size.
void presentModalDialog(QDialog* dialog) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->adjustSize();
    centreOverOwner(dialog, dialog->parentWidget());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

QWidget* notificationParentFor(QWidget* a) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active->isVisible() && isWindowRelatedTo(active, a)) {
        const Qt::WindowType type = active->windowType();
        const bool popupOrTip = type == Qt::Popup || type == Qt::ToolTip;
        // Windows that are closed quickly or refuse the focus are passed over as parents.
        if (!popupOrTip && !active->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
            return active;
        }
    }
    return a;
}

}  // namespace shell
