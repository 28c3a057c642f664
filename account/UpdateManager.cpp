/*
 * Sends one signed version request per checkUpdate() call and handles its answer in
 * onReplyFinished(). The answer's fields are stored before any signal goes out, so a slot on
 * startDownloadSig can read url() and updateLog() directly. Both the unconfigured path and a
 * handled reply, failed or not, end in checkSettled.
 */
#include "account/UpdateManager.h"

#include <QDebug>
#include <QNetworkReply>
#include <QUrlQuery>

#include "account/ServiceReplies.h"
#include "account/VersionNumber.h"
#include "shell/BuildConstants.h"
#include "shell/hub/OzraIntermidate.h"
#include "shell/service/ReplyBodyCap.h"

UpdateManager::UpdateManager(QObject* parent) : QObject(parent) {
}

void UpdateManager::checkUpdate() {
    // Counted before the service test, so a check that sends nothing counts too.
    ++checksRequested_;
    if (!service_.configured()) {
        qInfo().noquote() << "[account/update] no account service is configured: no update check";
        emit checkSettled();
        return;
    }
    const QString os = QStringLiteral("pc");
    // This fixed value goes out as the "version" parameter; the program's own version is not sent,
    // but compared locally once the answer is in.
    const QString requestVersion = QStringLiteral("2.0");
    QUrl url(service_.baseUrl() + QStringLiteral("/v1/GetVersion"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("version"), requestVersion);
    query.addQueryItem(QStringLiteral("os"), os);
    // The signature covers the same two values that go into the query, so a parameter added to one
    // must be added to the other.
    query.addQueryItem(
        QStringLiteral("sign"),
        service_.sign({{QStringLiteral("os"), os}, {QStringLiteral("version"), requestVersion}}));
    url.setQuery(query);
    QNetworkRequest request = service_.serviceRequest(url, QString());
    request.setRawHeader("Authorization", QByteArray());
    QNetworkReply* reply = network_.get(request);
    shell::ReplyBodyCap::attach(reply, shell::ReplyKind::Json, QStringLiteral("update check"),
                                service_.replyDeadlineMs());
    shell::AccountServiceRequests::guardRedirects(reply);
    connect(reply, &QNetworkReply::finished, this, &UpdateManager::onReplyFinished);
    qInfo().noquote() << "[account/update] update check sent";
}

void UpdateManager::onReplyFinished() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply == nullptr) {
        return;
    }
    // Deleted later, not here, because the reply is still emitting finished() and is read below.
    reply->deleteLater();
    const std::optional<QByteArray> body = shell::ReplyBodyCap::finishedBody(reply);
    if (!body) {
        qWarning().noquote() << "[account/update] update check failed:"
                             << shell::ReplyBodyCap::replyFailure(reply);
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->popupNotificationSig(kMsgNetworkLag);
        }
        emit checkSettled();
        return;
    }
    const account::VersionOffer offer = account::readAutomaticVersionReply(*body);
    // Stored even when the offer is not newer, so the getters show the last parsed answer; a
    // failed request leaves the earlier values.
    version_ = offer.version;
    url_ = offer.url;
    updateLog_ = offer.updateLog;
    // An empty or non-numeric offer parses to no segments and so cannot count as newer.
    const bool newer =
        account::isNewerVersion(version_, QString::fromLatin1(shell::kProgramVersion));
    qInfo().noquote() << "[account/update] offered version"
                      << (version_.isEmpty() ? "none" : version_)
                      << (newer ? "is newer: downloading" : "is not newer");
    // startDownloadSig comes before checkSettled, so directly connected listeners learn of a
    // download before the check counts as settled.
    if (newer) {
        emit startDownloadSig();
    }
    emit checkSettled();
}
