/*
 * Asks in two steps whether a newer version exists and where its installer is. check() sends the
 * version request, onReplyFinished() compares the answer with this program's version, and only a
 * newer one leads to the second request, whose answer onGetNewVersionUrl() takes. Both slots get
 * their reply through finishedBody(), which reports a failed one through fail(). Results are
 * stored in members before a signal goes out, so receivers read them through the getters.
 */
#include "account/ManualUpdateCheck.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrlQuery>

#include "account/ServiceReplies.h"
#include "account/VersionNumber.h"
#include "shell/BuildConstants.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/service/ReplyBodyCap.h"
#include "shell/service/ServiceAddress.h"

ManualUpdateCheck::ManualUpdateCheck(QObject* parent) : QObject(parent) {
}

void ManualUpdateCheck::fail(const QString& step, const QString& reason) {
    qWarning().noquote() << "[account/update] manual check:" << step << "failed:" << reason;
    // The notification needs a hub, but failed() is emitted without one too, so whoever waits for
    // the check still learns that it ended.
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->popupNotificationSig(kMsgNetworkLag);
    }
    emit failed();
}

void ManualUpdateCheck::check() {
    if (!shell::isAllowedServiceUrl(checkUrl_)) {
        fail(QStringLiteral("version request"), QStringLiteral("no check address is configured"));
        return;
    }
    // setQuery() replaces the whole query: a configured address ending in "?a=1" goes out with the
    // two items below and without "a". The version sent is fixed text; the real comparison happens
    // in onReplyFinished().
    QUrl url = checkUrl_;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("version"), QStringLiteral("1.0"));
    query.addQueryItem(QStringLiteral("os"), QStringLiteral("pc"));
    url.setQuery(query);
    const std::optional<QNetworkRequest> request = service_.downloadRequest(url);
    QNetworkReply* reply = network_.get(*request);
    shell::ReplyBodyCap::attach(reply, shell::ReplyKind::Json,
                                QStringLiteral("manual update check"), service_.replyDeadlineMs());
    shell::AccountServiceRequests::guardRedirects(reply);
    connect(reply, &QNetworkReply::finished, this, &ManualUpdateCheck::onReplyFinished);
    qInfo().noquote() << "[account/update] manual update check sent";
}

std::optional<QByteArray> ManualUpdateCheck::finishedBody(const QString& step) {
    // sender() is only set while a slot runs for a signal, so this must be called directly from a
    // slot connected to the reply. deleteLater() waits for the event loop, which keeps the reply
    // usable for the failure text below.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply == nullptr) {
        return std::nullopt;
    }
    reply->deleteLater();
    std::optional<QByteArray> body = shell::ReplyBodyCap::finishedBody(reply);
    if (!body) {
        fail(step, shell::ReplyBodyCap::replyFailure(reply));
    }
    return body;
}

void ManualUpdateCheck::onReplyFinished() {
    const std::optional<QByteArray> body = finishedBody(QStringLiteral("version request"));
    if (!body) {
        return;
    }
    const account::VersionOffer offer = account::readManualVersionReply(*body);
    // Stored before the comparison, so version() and updateLog() describe the offer even when
    // upToDate() follows.
    version_ = offer.version;
    updateLog_ = offer.updateLog;
    if (!account::isNewerVersion(version_, QString::fromLatin1(shell::kProgramVersion))) {
        qInfo().noquote() << "[account/update] manual check: this version is the newest";
        emit upToDate();
        return;
    }
    // The base address is needed only for this second step, so it is tested after an up-to-date
    // answer has already returned.
    if (!service_.configured()) {
        fail(QStringLiteral("download address request"),
             QStringLiteral("no account service is configured"));
        return;
    }
    QNetworkRequest request = service_.serviceRequest(
        QUrl(service_.baseUrl() + QStringLiteral("/v1/GetInstallerUrl")), QString());
    request.setRawHeader("Authorization", QByteArray());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The value is the string "true", not a JSON boolean.
    const QJsonObject fields{{QStringLiteral("is_update"), QStringLiteral("true")}};
    QNetworkReply* next =
        network_.post(request, QJsonDocument(fields).toJson(QJsonDocument::Indented));
    shell::ReplyBodyCap::attach(next, shell::ReplyKind::Json, QStringLiteral("installer address"),
                                service_.replyDeadlineMs());
    shell::AccountServiceRequests::guardRedirects(next);
    connect(next, &QNetworkReply::finished, this, &ManualUpdateCheck::onGetNewVersionUrl);
    qInfo().noquote() << "[account/update] manual check: version" << version_
                      << "is newer; asking for its download address";
}

void ManualUpdateCheck::onGetNewVersionUrl() {
    const std::optional<QByteArray> body = finishedBody(QStringLiteral("download address request"));
    if (!body) {
        return;
    }
    downloadUrl_ = account::readInstallerUrlReply(*body);
    emit downloadReady();
}
