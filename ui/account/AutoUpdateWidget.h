#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QPointer>
#include <QString>
#include <QThread>

#include "account/UpdateWorker.h"
#include "platform/signature/SigningKey.h"
#include "ui/kit/OzraBorderWidget.h"

class CustomProgressBar;
class QLabel;
class QPushButton;
class QTextEdit;

// The update dialog: the offered version's change text, the download's
// progress, and two ways out (cancel, or the web site's download page).
//
//   idle --startUpdateWorker--> downloading (an UpdateWorker in a thread of
//     its own, which ends with the download)
//   downloading --installer and signature saved--> handing over: the
//     launcher is started and must confirm (account::LauncherHandOver);
//     confirmed: the program's staged shutdown starts (closeMainWindowSig)
//   downloading --cancelled or failed--> idle; handing over --failed-->
//     idle with a warning box (the dialog stays, so the web site's download
//     page is one click away)
//
// After a confirmed hand-over, cancelling only closes the dialog.
//
// Threads: GUI thread; the worker and its network objects live in the
// download thread and are reached only through queued signals.
class AutoUpdateWidget : public OzraBorderWidget {
    Q_OBJECT

public:
    explicit AutoUpdateWidget(QWidget* parent = nullptr);
    ~AutoUpdateWidget() override;

    // Filled by the main window before startUpdateWorker.
    void setDownloadUrl(const QString& url) { downloadUrl_ = url; }
    void setUpdateLog(const QString& log) { updateLog_ = log; }
    const QString& downloadUrl() const { return downloadUrl_; }

    // What the hand-over needs: the program's folder (the installer lands
    // there; default: the executable's folder), the pinned installer key,
    // the responder host's process id (0: none), the web site.
    void setApplicationFolder(const QString& folder) { applicationFolder_ = folder; }
    void setInstallerSigningKey(std::optional<platform::SigningPublicKey> key) { key_ = key; }
    void setResponderHostPid(std::function<std::uint32_t()> pid) { responderPid_ = std::move(pid); }
    void setOfficialSiteUrl(const QString& siteUrl) { siteUrl_ = siteUrl; }
    // Tests: the download's stall time-out and the launcher's ready wait.
    void setStallTimeoutMs(int timeoutMs) { stallTimeoutMs_ = timeoutMs; }
    void setReadyWaitMs(int waitMs) { readyWaitMs_ = waitMs; }
    // Shows a failure to the user; null: a warning box (title, hint text,
    // OK) over the dialog.
    void setFailureNotice(std::function<void(const QString& title, const QString& text)> notice) {
        failureNotice_ = std::move(notice);
    }
    // Opens a web page; null: the desktop's handler.
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { openUrl_ = std::move(opener); }

    // Starts a download of downloadUrl(); nothing while one runs.
    void startUpdateWorker();
    // Hides the dialog and cancels a download that was not handed over.
    void cancelForShutdown();
    // The shutdown's cut: nothing the worker or the hub sends reaches the
    // dialog any more.
    void disconnectForShutdown();

    bool handedOver() const { return handedOver_; }
    bool downloadRunning() const;
    QThread* downloadThread() const { return thread_; }

    QLabel* percentLabel() const { return percentLabel_; }
    QLabel* hintLabel() const { return hintLabel_; }
    QTextEdit* changeLogText() const { return changeLogText_; }
    CustomProgressBar* progressBar() const { return progressBar_; }
    QPushButton* cancelButton() const { return cancelBtn_; }
    QPushButton* officialButton() const { return officialBtn_; }

    // The progress display: nothing for a total of 0 or less, else the
    // truncated percentage (0..100) on the bar and as "N%".
    void showDownloadProgress(qint64 received, qint64 total);

signals:
    // Asks the worker to abort.
    void cancelDownloadSig();

public slots:
    void onCancelDownload();
    // The installer and its signature are saved: hand over to the launcher.
    void onDownloadFinished();
    void refreshLanguage();

private:
    void applyTexts();
    void fitToTexts();
    void openOfficialDownloadPage();
    void showFailure();

    QString updateLog_;
    QString downloadUrl_;
    QString applicationFolder_;
    std::optional<platform::SigningPublicKey> key_;
    std::function<std::uint32_t()> responderPid_;
    std::function<void(const QString&, const QString&)> failureNotice_;
    std::function<bool(const QUrl&)> openUrl_;
    QString siteUrl_;
    int stallTimeoutMs_;
    int readyWaitMs_;

    QWidget* card_;
    QLabel* titleLabel_;
    QLabel* versionLabel_;
    QTextEdit* changeLogText_;
    CustomProgressBar* progressBar_;
    QLabel* percentLabel_;
    QLabel* hintLabel_;
    QPushButton* cancelBtn_;
    QPushButton* officialBtn_;

    QPointer<UpdateWorker> worker_;
    QPointer<QThread> thread_;
    bool handedOver_ = false;
    bool handOverRunning_ = false;
};
