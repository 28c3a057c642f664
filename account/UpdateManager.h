#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include "shell/service/AccountServiceRequests.h"

// The automatic update check: once per run (300 ms after start-up) it asks
// the update service for the newest version (GET /v1/GetVersion with
// "version" "2.0", "os" "pc" and the "sign", 10 s transfer time-out, 30 s
// for the whole reply) and, when the offered version is newer than this
// program's, keeps its download address and change text and emits
// startDownloadSig. A failed request shows notification 27 and is not
// retried; an answer without the expected fields offers nothing.
//
// Threads: GUI thread.
class UpdateManager : public QObject {
    Q_OBJECT

public:
    explicit UpdateManager(QObject* parent = nullptr);

    // The account service; not configured: checkUpdate() sends nothing.
    void setService(const shell::AccountServiceRequests& service) { service_ = service; }
    void checkUpdate();
    int checksRequested() const { return checksRequested_; }

    // The last answer: download address, change text and offered version.
    const QString& url() const { return url_; }
    const QString& updateLog() const { return updateLog_; }
    const QString& version() const { return version_; }

signals:
    // A newer version is offered; url() and updateLog() are valid.
    void startDownloadSig();
    // An answer was handled (also one offering nothing) or the request
    // failed.
    void checkSettled();

private slots:
    void onReplyFinished();

private:
    shell::AccountServiceRequests service_;
    QNetworkAccessManager network_;
    QString url_;
    QString updateLog_;
    QString version_;
    int checksRequested_ = 0;
};
