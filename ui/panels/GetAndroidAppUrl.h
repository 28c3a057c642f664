#pragma once

#include <functional>

#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

// Asks the account service once per run for the Android phone app's download
// address ("/v1/GetDownload", query "key" = "morvane_Androidapk" and "sign"
// over an empty parameter set) and keeps it in androidAppDownloadUrl(), which
// the Android accessory handshake sends to the phone. A network or HTTP error
// raises notice 27 (network lag), as does a reply not complete within 30 s
// (no byte for 10 s ends it sooner); a reply without "data"."file_url" leaves
// the address empty. No retry. The address goes to the process-wide
// androidAppDownloadUrl (shell/hub/ProcessValues). GUI thread; the reply arrives through the
// event loop.
class GetAndroidAppUrl : public QObject {
    Q_OBJECT

public:
    struct Service {
        QString baseUrl;  // account service, no trailing slash; empty: no request
        // The "sign" value of a parameter set (shell::signRequestParameters
        // with the configured suffix).
        std::function<QString(const QMap<QString, QString>&)> sign;
    };

    explicit GetAndroidAppUrl(Service service, QObject* parent = nullptr);

    // The request's address with its query; empty when no service is set.
    QUrl requestUrl() const;

public slots:
    void requestAppUrl();
    void onReplyFinished();

private:
    Service service_;
    QNetworkAccessManager network_;
};
