#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "shell/service/AccountServiceRequests.h"

class OzraUser;
class QNetworkReply;

// The QR-code login client. A login attempt:
//
//   requestQRCode -> GET /v1/GetQrcode {platform}     -> 200001: picture
//     shown (qrCodeReceived), identifier kept, status poll every second
//   status poll   -> POST /v1/CheckStatus {uuid}      -> 200200: account
//     strings stored; with a token the confirmation poll starts (at once,
//     then every second), without one the status poll goes on;
//     2100008: the attempt is over (both polls stop)
//   confirmation  -> POST /v1/ValidQrcode {uuid} with the token as
//     "Authorization"                                 -> 200200: signed in
//     once (a second confirmation is ignored), the account object loads the
//     account
//
// Every request carries the "sign" over its parameters, a 10 s transfer
// time-out and a 30 s deadline for the whole reply, so replies a service
// never gives, or gives a byte at a time, cannot pile up: at most about
// thirty polls of each kind are open at a time. Logs name the step and the
// size of a bad body, never a body, token or identifier. A poll tick sends
// a new request whether or not earlier ones were answered; replies are
// handled in arrival order.
//
// Threads: GUI thread (timers, requests and reply handlers).
class QRCodeLoginManager : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 1000;

    explicit QRCodeLoginManager(QObject* parent = nullptr);
    ~QRCodeLoginManager() override;

    // The account service; not configured: no request is sent.
    void setService(const shell::AccountServiceRequests& service) { service_ = service; }
    // Not owned; set once at start-up, may stay null.
    void setUser(OzraUser* user) { user_ = user; }
    // Both polls' interval (tests); takes effect at the next start.
    void setPollIntervalMs(int intervalMs);

    // A new attempt: everything of the previous one stopped and cleared,
    // then the QR code asked for.
    void requestQRCode();
    // Stops both polls (the page's close button); requests already sent
    // are still handled.
    void stopPolling();

    const QString& uuid() const { return uuid_; }
    bool statusPolling() const { return statusTimer_.isActive(); }
    bool confirmationPolling() const { return authorizationTimer_.isActive(); }
    // Replies of this object not yet handled and deleted.
    int repliesAlive() const { return repliesAlive_; }

signals:
    // The encoded picture of a QR code that arrived (code 200001).
    void qrCodeReceived(const QByteArray& picture);
    // No QR code was obtained, or it was unusable.
    void loginFailed(const QString& reason);

private slots:
    void handleQRCodeResponse();
    void checkQRCodeStatus();
    void handleQRCodeStatusResponse();
    void checkAuthorizationStatus();
    void handleAuthStatusResponse();

private:
    void resetState();
    // The reply's body as a JSON object; false (and one log line naming
    // the step) for a null reply, a network error or a bad body.
    bool readReplyObject(QNetworkReply* reply, const char* step, QJsonObject& root) const;
    // A POST of {"sign", "uuid"} to `path`; `token` as "Authorization"
    // when not empty. Null when the service is not configured.
    QNetworkReply* postAttempt(const QString& path, const QString& token);
    QNetworkReply* track(QNetworkReply* reply);

    QString uuid_;
    OzraUser* user_ = nullptr;
    shell::AccountServiceRequests service_;
    QNetworkAccessManager network_;
    QTimer statusTimer_;
    QTimer authorizationTimer_;
    bool done_ = false;
    QPointer<QNetworkReply> pendingQrReply_;
    int repliesAlive_ = 0;
};
