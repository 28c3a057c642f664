/*
 * Runs a login by QR code as a chain of requests driven by two timers. requestQRCode() clears the
 * former attempt and fetches a code, whose reply starts statusTimer_; that polls until the service
 * reports a confirmed login with a token. authorizationTimer_ then polls with this token until the
 * service accepts it and the account is handed to the OzraUser. The attempt lives in uuid_, done_
 * and the process-wide account, which the status reply fills. Requests of all steps pass through
 * track(), which limits their replies.
 */
#include "account/QRCodeLoginManager.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

#include "account/OzraUser.h"
#include "account/ServiceReplies.h"
#include "shell/hub/ProcessValues.h"
#include "shell/service/ReplyBodyCap.h"

namespace {

// Texts of loginFailed (the source texts of the interface).
const char kNoQrCode[] = "获取二维码失败";
// For a code that was issued without an identifier: without one there is nothing to poll for.
const char kQrCodeUnusable[] = "二维码数据异常";

}  // namespace

QRCodeLoginManager::QRCodeLoginManager(QObject* parent) : QObject(parent) {
    // The timers are only prepared here; the reply handlers start them. A tick does not wait for
    // the reply to the one before, so several polls can be open at once.
    statusTimer_.setInterval(kPollIntervalMs);
    authorizationTimer_.setInterval(kPollIntervalMs);
    connect(&statusTimer_, &QTimer::timeout, this, &QRCodeLoginManager::checkQRCodeStatus);
    connect(&authorizationTimer_, &QTimer::timeout, this,
            &QRCodeLoginManager::checkAuthorizationStatus);
}

QRCodeLoginManager::~QRCodeLoginManager() {
    // Replies still open end with the network access manager; none may call
    // back into this half-destroyed object.
    for (QNetworkReply* reply : network_.findChildren<QNetworkReply*>()) {
        // This also cuts the destroyed() handler set in track(), which would otherwise change
        // repliesAlive_ while the members are being torn down.
        reply->disconnect(this);
    }
}

void QRCodeLoginManager::setPollIntervalMs(int intervalMs) {
    // A timer that is already running goes on with the new interval at once.
    statusTimer_.setInterval(intervalMs);
    authorizationTimer_.setInterval(intervalMs);
}

void QRCodeLoginManager::requestQRCode() {
    // Comes before the service test, so that a start that fails still ends the polling of the
    // former attempt.
    resetState();
    if (!service_.configured()) {
        qWarning().noquote() << "[account/login] no account service is configured: no QR code";
        emit loginFailed(QString::fromUtf8(kNoQrCode));
        return;
    }
    QMap<QString, QString> parameters{{QStringLiteral("platform"), QStringLiteral("pc")}};
    const QUrl url = service_.signedUrl(QStringLiteral("/v1/GetQrcode"), parameters);
    QNetworkRequest request = service_.serviceRequest(url, QString());
    request.setRawHeader("Authorization", QByteArray());
    QNetworkReply* reply = track(network_.get(request));
    // Only the code request is remembered, so that resetState() can abort it; poll replies are
    // deleted by their own handlers.
    pendingQrReply_ = reply;
    connect(reply, &QNetworkReply::finished, this, &QRCodeLoginManager::handleQRCodeResponse);
    qInfo().noquote() << "[account/login] QR code requested";
}

void QRCodeLoginManager::stopPolling() {
    // This stops new polls only. Replies already on their way still reach their handlers.
    statusTimer_.stop();
    authorizationTimer_.stop();
}

void QRCodeLoginManager::resetState() {
    stopPolling();
    // Without this reset, handleAuthStatusResponse() would ignore the confirmation of every later
    // attempt.
    done_ = false;
    uuid_.clear();
    SignedInAccount& account = signedInAccount();
    account.avatarUrl.clear();
    // The token has to go with the old attempt: checkAuthorizationStatus() sends a request
    // whenever one is present.
    account.token.clear();
    account.userId.clear();
    account.phoneNumber.clear();
    account.nickname.clear();
    if (QNetworkReply* reply = pendingQrReply_.data()) {
        // The pointer is cleared and the handler cut off before abort(), which emits finished() at
        // once. The reply may also be one that finished long ago and was left pending by
        // handleQRCodeResponse(); either way it is deleted here.
        pendingQrReply_.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QNetworkReply* QRCodeLoginManager::track(QNetworkReply* reply) {
    ++repliesAlive_;
    shell::ReplyBodyCap::attach(reply, shell::ReplyKind::Json, QStringLiteral("login"),
                                service_.replyDeadlineMs());
    connect(reply, &QObject::destroyed, this, [this] { --repliesAlive_; });
    shell::AccountServiceRequests::guardRedirects(reply);
    // The same reply is handed back so that the caller can connect its own finished() handler,
    // which is in time because the reply reports through the event loop.
    return reply;
}

QNetworkReply* QRCodeLoginManager::postAttempt(const QString& path, const QString& token) {
    if (!service_.configured()) {
        // The callers take null as "nothing sent" and simply skip this tick.
        return nullptr;
    }
    // The signature covers the identifier alone, the same value that is sent next to it.
    QJsonObject body{{QStringLiteral("uuid"), uuid_},
                     {QStringLiteral("sign"), service_.sign({{QStringLiteral("uuid"), uuid_}})}};
    QNetworkRequest request = service_.serviceRequest(QUrl(service_.baseUrl() + path), token);
    if (token.isEmpty()) {
        request.setRawHeader("Authorization", QByteArray());
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return track(network_.post(request, QJsonDocument(body).toJson(QJsonDocument::Indented)));
}

bool QRCodeLoginManager::readReplyObject(QNetworkReply* reply, const char* step,
                                         QJsonObject& root) const {
    // `root` is written only on success, and the reply is not deleted here, which stays the
    // caller's task. Failures are just logged: the polling timer keeps running, so the next tick
    // asks again.
    if (reply == nullptr) {
        qWarning().noquote() << "[account/login]" << step << "reply is null";
        return false;
    }
    const std::optional<QByteArray> body = shell::ReplyBodyCap::finishedBody(reply);
    if (!body) {
        qWarning().noquote() << "[account/login]" << step
                             << "network error:" << shell::ReplyBodyCap::replyFailure(reply);
        return false;
    }
    const account::ReplyObject parsed = account::parseReplyObject(*body);
    if (!parsed.ok) {
        // Only the size is logged, as a login reply can carry the token and the phone number.
        qWarning().noquote() << "[account/login]" << step
                             << "json parse failed:" << parsed.parseError
                             << ", response =" << body->size() << "bytes";
        return false;
    }
    root = parsed.root;
    return true;
}

void QRCodeLoginManager::handleQRCodeResponse() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply == nullptr) {
        return;
    }
    const std::optional<QByteArray> body = shell::ReplyBodyCap::anyBody(reply);
    if (!body) {
        // Past its cap or its deadline. The reply stays pending until the
        // next attempt resets it.
        qWarning().noquote() << "[account/login] get login qrcode failed!"
                             << shell::ReplyBodyCap::replyFailure(reply);
        return;
    }
    const account::ReplyObject parsed = account::parseReplyObject(*body);
    if (!parsed.ok) {
        // The reply stays pending until the next attempt resets it.
        qWarning().noquote() << "[account/login] get login qrcode failed!" << parsed.parseError
                             << ", response =" << body->size() << "bytes";
        return;
    }
    const account::QrCodeReply qr = account::readQrCodeReply(parsed.root);
    if (qr.code == account::kQrCodeIssued) {
        // Set before the timer starts, because each poll sends uuid_ in its body.
        uuid_ = qr.uuid;
        // The picture goes out before the identifier is tested, so receivers can get
        // qrCodeReceived() and then loginFailed() for one reply.
        emit qrCodeReceived(qr.picture);
        if (!uuid_.isEmpty()) {
            // The first poll follows one interval later, as start() does not fire at once.
            statusTimer_.start();
            qInfo().noquote() << "[account/login] QR code shown; waiting for the phone";
        } else {
            qWarning().noquote() << "[account/login] the QR code came without an identifier";
            emit loginFailed(QString::fromUtf8(kQrCodeUnusable));
        }
    } else {
        qWarning().noquote() << "[account/login] get qrcode failed, error_code =" << qr.errorCode;
        emit loginFailed(QString::fromUtf8(kNoQrCode));
    }
    // A receiver of the signals above may already have called requestQRCode(), so the pointer is
    // cleared only if it still holds this reply and not the newer one.
    if (reply == pendingQrReply_) {
        pendingQrReply_.clear();
    }
    reply->deleteLater();
}

void QRCodeLoginManager::checkQRCodeStatus() {
    // No token exists at this stage, so the empty one makes postAttempt() send the request without
    // it.
    if (QNetworkReply* reply = postAttempt(QStringLiteral("/v1/CheckStatus"), QString())) {
        connect(reply, &QNetworkReply::finished, this,
                &QRCodeLoginManager::handleQRCodeStatusResponse);
    }
}

void QRCodeLoginManager::handleQRCodeStatusResponse() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply == nullptr) {
        return;
    }
    QJsonObject root;
    if (readReplyObject(reply, "CheckStatus", root)) {
        // A code that is neither confirmed nor expired changes nothing, and the running timer asks
        // again.
        const account::LoginStatusReply status = account::readLoginStatusReply(root);
        if (status.code == account::kLoginConfirmed) {
            SignedInAccount& account = signedInAccount();
            account.avatarUrl = status.avatarUrl;
            account.token = status.token;
            account.userId = status.userId;
            account.phoneNumber = status.phoneNumber;
            account.nickname = status.nickname;
            account.email = status.email;
            // Polling passes from one timer to the other here. If the reply is confirmed but has
            // no token yet, statusTimer_ starts again and the next reply overwrites the account
            // strings.
            statusTimer_.stop();
            if (!account.token.isEmpty()) {
                qInfo().noquote() << "[account/login] scanned; confirming";
                // Called directly as well, so the first validation does not wait for a whole
                // interval.
                checkAuthorizationStatus();
                authorizationTimer_.start();
            } else {
                statusTimer_.start();
            }
        } else if (status.code == account::kLoginExpired) {
            qInfo().noquote() << "[account/login] the login attempt is over";
            stopPolling();
        }
    }
    reply->deleteLater();
}

void QRCodeLoginManager::checkAuthorizationStatus() {
    // Read from the account on each tick, not kept from the status reply, so once resetState() has
    // emptied it no request goes out.
    const QString token = signedInAccount().token;
    if (token.isEmpty()) {
        return;
    }
    if (QNetworkReply* reply = postAttempt(QStringLiteral("/v1/ValidQrcode"), token)) {
        connect(reply, &QNetworkReply::finished, this,
                &QRCodeLoginManager::handleAuthStatusResponse);
    }
}

void QRCodeLoginManager::handleAuthStatusResponse() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply == nullptr) {
        return;
    }
    QJsonObject root;
    // Polls overlap, so two confirmations can arrive for one login: the first sets done_, the
    // second finds it set and is only deleted. The account is thus loaded once per attempt.
    if (readReplyObject(reply, "ValidQrcode", root) &&
        account::readLoginStatusReply(root).code == account::kLoginConfirmed && !done_) {
        done_ = true;
        // done_ is set and the timers are stopped before the user object is called, because its
        // signal may run receivers at once and they should find the login finished.
        stopPolling();
        qInfo().noquote() << "[account/login] login confirmed";
        if (user_ != nullptr) {
            user_->loadSignedInAccount();
        } else {
            qWarning().noquote() << "[account/login] m_user is null";
        }
    }
    reply->deleteLater();
}
