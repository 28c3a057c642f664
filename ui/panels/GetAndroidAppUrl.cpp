#include "ui/panels/GetAndroidAppUrl.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"

GetAndroidAppUrl::GetAndroidAppUrl(Service service, QObject* parent)
    : QObject(parent), service_(std::move(service)) {
}

QUrl GetAndroidAppUrl::requestUrl() const {
    if (service_.baseUrl.isEmpty() || !service_.sign) {
        return {};
    }
    QUrl url(service_.baseUrl + QStringLiteral("/v1/GetDownload"));
    QUrlQuery query;
    // The signature covers no parameter: "key" is outside it.
    query.addQueryItem(QStringLiteral("key"), QStringLiteral("morvane_Androidapk"));
    query.addQueryItem(QStringLiteral("sign"), service_.sign({}));
    url.setQuery(query);
    return url;
}

void GetAndroidAppUrl::requestAppUrl() {
    const QUrl url = requestUrl();
    if (url.isEmpty()) {
        qInfo().noquote() << "[ui/app-url] phone-app download address not requested: the "
                             "account service is not configured";
        return;
    }
    QNetworkReply* reply = network_.get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, &GetAndroidAppUrl::onReplyFinished);
}

void GetAndroidAppUrl::onReplyFinished() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply == nullptr) {
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "[ui/app-url] phone-app download address request failed:"
                             << reply->errorString();
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->popupNotificationSig(kMsgNetworkLag);
        }
        reply->deleteLater();
        return;
    }
    const QJsonDocument body = QJsonDocument::fromJson(reply->readAll());
    setAndroidAppDownloadUrl(body.object()
                                 .value(QStringLiteral("data"))
                                 .toObject()
                                 .value(QStringLiteral("file_url"))
                                 .toString());
    reply->deleteLater();
}
