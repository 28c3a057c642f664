/*
 * Fetches the phone app's download address in one asynchronous request and stores it process-wide.
 * requestUrl builds the signed address, requestAppUrl sends it, and onReplyFinished takes the body
 * through ReplyBodyCap, which was attached to the same reply at the start. A failed request leaves
 * the stored address as it was.
 */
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
#include "shell/service/AccountServiceRequests.h"
#include "shell/service/ReplyBodyCap.h"

GetAndroidAppUrl::GetAndroidAppUrl(Service service, QObject* parent)
    : QObject(parent), service_(std::move(service)) {
}

QUrl GetAndroidAppUrl::requestUrl() const {
    // The sign function is tested too, because calling an empty std::function throws.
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
    QNetworkRequest request(url);
    request.setTransferTimeout(shell::AccountServiceRequests::kDefaultTransferTimeoutMs);
    QNetworkReply* reply = network_.get(request);
    shell::ReplyBodyCap::attach(reply, shell::ReplyKind::Json,
                                QStringLiteral("phone-app download address"));
    connect(reply, &QNetworkReply::finished, this, &GetAndroidAppUrl::onReplyFinished);
}

void GetAndroidAppUrl::onReplyFinished() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    // sender() is null when the slot is called directly and not by a reply's signal.
    if (reply == nullptr) {
        return;
    }
    const std::optional<QByteArray> replyBody = shell::ReplyBodyCap::finishedBody(reply);
    if (!replyBody) {
        qWarning().noquote() << "[ui/app-url] phone-app download address request failed:"
                             << shell::ReplyBodyCap::replyFailure(reply);
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->popupNotificationSig(kMsgNetworkLag);
        }
        // The reply is still emitting finished here, so it is deleted later from the event loop
        // and not at once.
        reply->deleteLater();
        return;
    }
    const QJsonDocument body = QJsonDocument::fromJson(*replyBody);
    // Malformed JSON, a missing member or one of another type gives an empty object or string at
    // each step, so the chain needs no checks and stores an empty address in those cases.
    setAndroidAppDownloadUrl(body.object()
                                 .value(QStringLiteral("data"))
                                 .toObject()
                                 .value(QStringLiteral("file_url"))
                                 .toString());
    reply->deleteLater();
}
