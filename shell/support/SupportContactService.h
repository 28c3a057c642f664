#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "shell/hub/TestDialogMsgCode.h"
#include "shell/service/AccountServiceRequests.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace shell {

// The support contact the account service hands out ("/v1/GetSupportConfig"):
// the support e-mail address, the messaging-group QR picture and the
// phone-app QR picture, asked for once per start, plus the copy kept from
// earlier runs.
//
//   reply "data": "email"          -> techSupportEmail, "TechSupport/email"
//                 "whatapp_qun"    -> GET -> "WhatsAppGroup.cache" in the
//                                     configuration folder (the raw image)
//                 "download_qrcode"-> GET -> "appQrCode.png" in the picture
//                                     folder (re-encoded as PNG)
//
// The pictures come only from https or loopback-http addresses, must be
// images (by content; nothing else is written), and are replaced atomically
// under their fixed names, so a failed or hostile download leaves the
// earlier picture in use. Every reply is read under its cap
// (ReplyBodyCap: the contact 1 MiB, each picture 10 MiB) and must be whole
// within the deadline (requests().replyDeadlineMs(), 30 s). A missing
// field queues notice 24. Every reply is released after its handler;
// nothing is retried.
//
// Threads: GUI thread; the replies arrive through its event loop.
class SupportContactService : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // Writes "TechSupport/email" and syncs (no settings: nothing).
        std::function<void(const QString&)> storeEmail;
        // Lets the support window show the contact again.
        std::function<void()> refreshSupportWindow;
        // Queues a notice.
        std::function<void(testDialogMsgCode)> notify;
    };

    // `configFolder`: the folder of the settings file; `pictureFolder`: a
    // per-user folder for the phone-app picture.
    SupportContactService(AccountServiceRequests requests, QString configFolder,
                          QString pictureFolder, Hooks hooks, QObject* parent = nullptr);

    // Sends the request with `token` as "Authorization"; false (and a log
    // line) when no service is configured.
    bool requestSupportContact(const QString& token);
    // The e-mail address of the settings (trimmed; blanks are none) and the
    // cached group picture, into the process-wide contact.
    void loadCachedSupportContact(const QString& storedEmail);

    QString whatsAppGroupCachePath() const;
    QString appQrCodePath() const;
    // Replies of the last request still running.
    int pendingReplies() const { return pending_; }
    AccountServiceRequests& requests() { return requests_; }

signals:
    // The last reply of a request was handled.
    void settled();

private slots:
    void onGetWhatsAppResp();
    void onDownloadWhatsAppGroupPic();
    void onDownloadAppQrCodePic();

private:
    QNetworkAccessManager* network();
    // The reply's body when the download succeeded and is an image; else a
    // log line about `what` and nothing.
    std::optional<QByteArray> pictureOf(QNetworkReply* reply, const char* what);
    void storeGroupPicture(const QByteArray& bytes);
    void storeAppPicture(const QByteArray& bytes);
    // GETs a picture the service named; `what` names it in the log.
    void download(const QString& address, const QString& what,
                  void (SupportContactService::*handler)());
    void release(QNetworkReply* reply);

    AccountServiceRequests requests_;
    QString configFolder_;
    QString pictureFolder_;
    Hooks hooks_;
    QPointer<QNetworkAccessManager> network_;
    int pending_ = 0;
};

}  // namespace shell
