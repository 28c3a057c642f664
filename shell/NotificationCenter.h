#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "shell/hub/TestDialogMsgCode.h"
#include "ui/dialogs/TestDialog.h"
#include "ui/dialogs/ZivaVuvoDialog.h"
#include "ui/dialogs/testNotification.h"

class QWidget;

namespace shell {

// Turns notice requests (hub popupNotificationSig) into modal notice dialogs,
// one at a time (never over the end-the-cast question or the sign-in
// suggestion), over the window the user is looking at; drops a request for
// a notice already shown or already waiting for the same window. Also hosts
// the end-the-cast question, during which notices wait.
//
// Queue: first in, first out, bounded by the codes times the 2 anchors (a
// duplicate is never queued; the one notice that takes values is asked for
// by the USB watching once per phone it cannot open), so it cannot grow
// without limit.
//
// Threads: GUI thread; worker requests arrive queued through the hub.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    NotificationCenter(QWidget& mainWindow, std::function<bool()> shutdownRequested,
                       QObject* parent = nullptr);

    // `args` fill the %1, %2, ... of a notice text that takes values; the
    // same code with other values is another notice.
    void onPopupNotification(testDialogMsgCode code, const QStringList& args = {});
    void showNextNotification();
    void onPopupDialog();
    // The sign-in suggestion (ZivaVuvoDialog) over the window the user looks
    // at, shown as a notice is shown; skipped while a secondary window, the
    // close-cast question, any application-modal window or a suggestion is
    // open, while the program shuts down, and while that window is hidden or
    // minimised. Queued notices go first (the suggestion is skipped when one
    // comes up); notices requested while it is open wait until it closes.
    void showLoginSuggestion();
    ZivaVuvoDialog* loginSuggestion() const { return suggestion_; }
    // Final shutdown: drop the queue, reject open dialogs.
    void dropAll();

    int queuedCount() const { return static_cast<int>(queue_.size()); }
    testNotification* shownNotification() const { return shownNotification_; }
    TestDialog* confirmDialog() const { return confirmDialog_; }

private:
    struct Entry {
        QPointer<QWidget> anchor;
        testDialogMsgCode code;
        QStringList args;
    };
    QWidget* anchorForRequest() const;
    void scheduleShowNext();

    QWidget& mainWindow_;
    std::function<bool()> shutdownRequested_;
    QList<Entry> queue_;
    QPointer<testNotification> shownNotification_;
    QPointer<TestDialog> confirmDialog_;
    QPointer<ZivaVuvoDialog> suggestion_;
};

}  // namespace shell
