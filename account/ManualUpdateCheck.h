#pragma once

#include <optional>

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include "shell/service/AccountServiceRequests.h"

// The manual update check behind the update-check window's button:
//
//   check()  -> GET <manual check address>?version=1.0&os=pc (unsigned)
//     not newer than this program -> upToDate
//     newer -> POST /v1/GetInstallerUrl {"is_update": "true"} (unsigned)
//       -> downloadReady (the reply's "data" is the download address)
//
// Every request has a 10 s transfer time-out and 30 s for its whole reply;
// a failed one (one that ran out of time too) shows notification 27 and
// changes nothing else. Every check sends new requests; answers of earlier
// checks are handled like the latest one.
//
// Threads: GUI thread.
class ManualUpdateCheck : public QObject {
    Q_OBJECT

public:
    explicit ManualUpdateCheck(QObject* parent = nullptr);

    // The service (for the download-address request) and the full address
    // of the manual check's version endpoint; an empty or unusable address
    // fails every check like a network failure.
    void setService(const shell::AccountServiceRequests& service) { service_ = service; }
    void setCheckUrl(const QUrl& url) { checkUrl_ = url; }

    void check();

    const QString& version() const { return version_; }
    const QString& updateLog() const { return updateLog_; }
    const QString& downloadUrl() const { return downloadUrl_; }

signals:
    // The offered version is not newer than this program's.
    void upToDate();
    // A newer version exists and downloadUrl() is known.
    void downloadReady();
    // A request of a check failed (notification 27 was raised).
    void failed();

private slots:
    void onReplyFinished();
    void onGetNewVersionUrl();

private:
    void fail(const QString& step, const QString& reason);
    // The body of the finished reply that sent the calling slot's signal
    // (the reply goes once control returns); none, after reporting `step`
    // as failed, when the request failed.
    std::optional<QByteArray> finishedBody(const QString& step);

    shell::AccountServiceRequests service_;
    QUrl checkUrl_;
    QNetworkAccessManager network_;
    QString version_;
    QString updateLog_;
    QString downloadUrl_;
};
