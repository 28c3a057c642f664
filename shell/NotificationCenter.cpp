/*
 * Decides when each modal dialog may appear. Requests join queue_, and showNextNotification() is
 * the only step that takes them out again; it gives up early while one of the three dialog
 * pointers is set. Those are QPointers, so a dialog that is destroyed frees its own slot, and its
 * destroyed signal schedules the next pass over the queue. A dialog created without that
 * connection would leave waiting notices stuck until another request arrives.
 */
#include "shell/NotificationCenter.h"

#include <QApplication>
#include <QDebug>
#include <QTimer>
#include <QWidget>

#include "preview/cameraWidget.h"
#include "shell/WindowOperations.h"
#include "shell/hub/ProcessValues.h"
#include "ui/dialogs/TestDialog.h"
#include "ui/dialogs/testNotification.h"

namespace shell {

// mainWindow is held by reference and must outlive this object. shutdownRequested is called
// without a check, so it must hold a callable.
NotificationCenter::NotificationCenter(QWidget& mainWindow, std::function<bool()> shutdownRequested,
                                       QObject* parent)
    : QObject(parent), mainWindow_(mainWindow), shutdownRequested_(std::move(shutdownRequested)) {
}

QWidget* NotificationCenter::anchorForRequest() const {
    cameraWidget* preview = previewWindow();
    if (preview != nullptr && preview->isVisible()) {
        return preview;
    }
    return &mainWindow_;
}

void NotificationCenter::scheduleShowNext() {
    // Called from a dialog's destroyed signal, so the next dialog is built from the event loop,
    // after that destructor has finished. With this as context, the timer is dropped if the center
    // goes first.
    QTimer::singleShot(0, this, &NotificationCenter::showNextNotification);
}

void NotificationCenter::onPopupNotification(testDialogMsgCode code, const QStringList& args) {
    if (shutdownRequested_()) {
        return;
    }
    QWidget* anchor = anchorForRequest();
    if (shownNotification_ && shownNotification_->msgCode() == code &&
        shownNotification_->msgArgs() == args && isWindowRelatedTo(shownNotification_, anchor)) {
        return;
    }
    for (const Entry& entry : queue_) {
        if (entry.anchor && entry.anchor == anchor && entry.code == code && entry.args == args) {
            return;
        }
    }
    queue_.append(Entry{anchor, code, args});
    qDebug().noquote() << "[shell/notice] notice" << static_cast<int>(code) << "queued for"
                       << anchor->metaObject()->className();
    showNextNotification();
}

void NotificationCenter::showNextNotification() {
    // One dialog at a time: a notice also waits for the sign-in suggestion.
    if (shutdownRequested_() || confirmDialog_ || shownNotification_ || suggestion_) {
        return;
    }
    while (!queue_.isEmpty()) {
        // A copy, not a reference: the code and arguments are still needed after removeFirst().
        const Entry head = queue_.first();
        if (!head.anchor) {
            queue_.removeFirst();
            continue;
        }
        QWidget* target = head.anchor;
        // A notice queued for the main window moves to the preview if that has become visible
        // since. One queued for the preview stays with it.
        if (target == &mainWindow_) {
            cameraWidget* preview = previewWindow();
            target = (preview != nullptr && preview->isVisible()) ? preview : &mainWindow_;
        }
        // The head stays queued and holds back those behind it, which keeps the order; a later
        // call tries again.
        if (!target->isVisible() || target->isMinimized()) {
            return;
        }
        queue_.removeFirst();
        auto* notice = new testNotification(notificationParentFor(target));
        shownNotification_ = notice;
        notice->setMsgCode(head.code, head.args);
        qDebug().noquote() << "[shell/notice] showing notice" << static_cast<int>(head.code);
        connect(notice, &QObject::destroyed, this, &NotificationCenter::scheduleShowNext);
        presentModalDialog(notice);
        return;
    }
}

void NotificationCenter::onPopupDialog() {
    if (shutdownRequested_()) {
        return;
    }
    cameraWidget* preview = previewWindow();
    if (preview == nullptr || !preview->isVisible()) {
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        bringWindowToFront(modal);
        return;
    }
    if (confirmDialog_) {
        return;
    }
    auto* dialog = new TestDialog(preview);
    // Set before the dialog is shown, so notices already wait during the deferred start below.
    confirmDialog_ = dialog;
    dialog->updateConfirmText();
    connect(dialog, &QDialog::accepted, preview, &cameraWidget::onConfirm, Qt::QueuedConnection);
    connect(dialog, &QObject::destroyed, this, &NotificationCenter::scheduleShowNext);
    QPointer<TestDialog> guarded(dialog);
    // The checks are repeated because the preview can close before the timer fires. Deleting the
    // unshown dialog still emits destroyed, which lets waiting notices continue.
    QTimer::singleShot(0, dialog, [this, guarded] {
        if (!guarded) {
            return;
        }
        cameraWidget* current = previewWindow();
        if (shutdownRequested_() || current == nullptr || !current->isVisible()) {
            guarded->deleteLater();
            return;
        }
        if (current->isMinimized()) {
            bringWindowToFront(current);
        }
        presentModalDialog(guarded);
    });
}

void NotificationCenter::showLoginSuggestion() {
    if (shutdownRequested_() || mainPopupOpen() || confirmDialog_ || suggestion_ ||
        QApplication::activeModalWidget() != nullptr) {
        return;
    }
    QWidget* target = anchorForRequest();
    if (!target->isVisible() || target->isMinimized()) {
        return;
    }
    // Notices waiting in the queue come first; the suggestion is offered
    // again at its next turn.
    showNextNotification();
    if (shownNotification_) {
        return;
    }
    auto* suggestion = new ZivaVuvoDialog(notificationParentFor(target));
    suggestion_ = suggestion;
    connect(suggestion, &QObject::destroyed, this, &NotificationCenter::scheduleShowNext);
    presentModalDialog(suggestion);
}

void NotificationCenter::dropAll() {
    // Emptied before the rejections, so the passes that closing dialogs schedule find nothing to
    // show.
    queue_.clear();
    if (confirmDialog_) {
        confirmDialog_->reject();
    }
    if (shownNotification_) {
        shownNotification_->reject();
    }
}

}  // namespace shell
