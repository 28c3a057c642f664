/*
 * Fetches the support contact, then the pictures it names, and publishes each result in the
 * process-wide contact. requestSupportContact sends the first request; its handler parses the
 * reply, passes on the e-mail address and starts up to two downloads, whose handlers check, store
 * and announce the pictures. A shared count of running replies ties these together, and settled is
 * emitted when it returns to zero. loadCachedSupportContact fills the same contact from what
 * earlier runs kept, without the network.
 */
#include "shell/support/SupportContactService.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include "shell/hub/OzraIntermidate.h"
#include "shell/hub/ProcessValues.h"
#include "shell/service/ReplyBodyCap.h"
#include "shell/support/SupportContactReply.h"

namespace shell {
namespace {

// An image by its content: the bytes' MIME type is an image type and the
// image loader reads them.
bool isImage(const QByteArray& bytes) {
    // Both tests are needed: bytes that merely begin like an image can pass the type test and
    // still fail to decode. The type test comes first, so other content is never handed to the
    // image loader.
    const QMimeType type = QMimeDatabase().mimeTypeForData(bytes);
    return type.name().startsWith(QLatin1String("image/")) && !QImage::fromData(bytes).isNull();
}

// Keeps a file that could not be opened apart from one that could not be written or moved into
// place, so the caller can log which step failed.
enum class SaveResult { Saved, OpenFailed, WriteFailed };

// `bytes` to `path` through a temporary file that replaces it in one step.
SaveResult saveAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return SaveResult::OpenFailed;
    }
    // The target is replaced only by commit(). After a short write or a failed commit the earlier
    // file stays as it was, and the error text is taken before the writing is cancelled.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        file.cancelWriting();
        return SaveResult::WriteFailed;
    }
    return SaveResult::Saved;
}

}  // namespace

SupportContactService::SupportContactService(AccountServiceRequests requests, QString configFolder,
                                             QString pictureFolder, Hooks hooks, QObject* parent)
    : QObject(parent),
      requests_(std::move(requests)),
      configFolder_(std::move(configFolder)),
      pictureFolder_(std::move(pictureFolder)),
      hooks_(std::move(hooks)) {
}

// The download writes this path and the next start reads it back, so both must go through this
// method.
QString SupportContactService::whatsAppGroupCachePath() const {
    return QDir(configFolder_).filePath(QStringLiteral("WhatsAppGroup.cache"));
}

QString SupportContactService::appQrCodePath() const {
    return QDir(pictureFolder_).filePath(QStringLiteral("appQrCode.png"));
}

QNetworkAccessManager* SupportContactService::network() {
    // Created on first use and owned by this object, so a service that never sends anything makes
    // no network manager.
    if (network_.isNull()) {
        network_ = new QNetworkAccessManager(this);
    }
    return network_;
}

bool SupportContactService::requestSupportContact(const QString& token) {
    if (!requests_.configured()) {
        qInfo().noquote() << "[shell/support] support-contact request not sent: the account "
                             "service is not configured";
        return false;
    }
    const QUrl url = requests_.signedUrl(QStringLiteral("/v1/GetSupportConfig"));
    QNetworkReply* reply = network()->get(requests_.serviceRequest(url, token));
    ReplyBodyCap::attach(reply, ReplyKind::Json, QStringLiteral("support contact"),
                         requests_.replyDeadlineMs());
    AccountServiceRequests::guardRedirects(reply);
    // Counted once for each reply, and matched by one release() in its handler. The finished
    // signal comes later from the event loop, so connecting after get() misses nothing.
    ++pending_;
    connect(reply, &QNetworkReply::finished, this, &SupportContactService::onGetWhatsAppResp);
    return true;
}

void SupportContactService::release(QNetworkReply* reply) {
    // Deleted later rather than at once, because this runs inside a slot called by the reply's own
    // signal.
    reply->deleteLater();
    // With both pictures named, the count goes from 1 to 3 while the contact reply is handled, to
    // 2 when that reply is released, then to 1 and 0 as the pictures finish; settled is emitted
    // once, at 0.
    if (--pending_ == 0) {
        emit settled();
    }
}

void SupportContactService::download(const QString& address, const QString& what,
                                     void (SupportContactService::*handler)()) {
    const QUrl url(address);
    const auto request = requests_.downloadRequest(url);
    // A refused address starts no reply and adds nothing to the count, so there is nothing to
    // release; the other picture is still tried.
    if (!request) {
        qWarning().noquote() << "[shell/support] support picture not fetched: not an https or "
                                "loopback address";
        return;
    }
    QNetworkReply* reply = network()->get(*request);
    ReplyBodyCap::attach(reply, ReplyKind::Picture, what, requests_.replyDeadlineMs());
    AccountServiceRequests::guardRedirects(reply);
    ++pending_;
    connect(reply, &QNetworkReply::finished, this, handler);
}

void SupportContactService::onGetWhatsAppResp() {
    // sender() is set only while a signal is being delivered, so a direct call finds no reply and
    // does nothing.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply == nullptr) {
        return;
    }
    const std::optional<QByteArray> body = ReplyBodyCap::finishedBody(reply);
    if (!body) {
        qWarning() << "Get WhatsApp contact failed:" << ReplyBodyCap::replyFailure(reply);
        release(reply);
        return;
    }
    const SupportContactReply contact = parseSupportContactReply(*body);
    if (contact.status == SupportContactReply::Status::NotAnObject) {
        qWarning() << "Invalid WhatsApp contact response:" << contact.parseError;
        release(reply);
        return;
    }
    if (contact.status == SupportContactReply::Status::Refused) {
        qWarning() << "get what'spp qrcode failed!";
        release(reply);
        return;
    }
    const QString& email = contact.email;
    const QString& groupPicture = contact.groupPictureUrl;
    const QString& appPicture = contact.appPictureUrl;
    // The three fields are handled independently. A reply holding only the e-mail address stores
    // it, refreshes the support window and calls notify twice, once for each missing picture.
    if (!email.isEmpty()) {
        supportContact().techSupportEmail = email;
        if (hooks_.storeEmail) {
            hooks_.storeEmail(email);
        }
        if (hooks_.refreshSupportWindow) {
            hooks_.refreshSupportWindow();
        }
    } else if (hooks_.notify) {
        hooks_.notify(kMsgSupportContactUnavailable);
    }
    if (!groupPicture.isEmpty()) {
        download(groupPicture, QStringLiteral("WhatsApp group QR code"),
                 &SupportContactService::onDownloadWhatsAppGroupPic);
    } else if (hooks_.notify) {
        hooks_.notify(kMsgSupportContactUnavailable);
    }
    if (!appPicture.isEmpty()) {
        download(appPicture, QStringLiteral("app QR code"),
                 &SupportContactService::onDownloadAppQrCodePic);
    } else if (hooks_.notify) {
        hooks_.notify(kMsgSupportContactUnavailable);
    }
    // Released last, after the downloads have been counted; releasing earlier would bring the
    // count to 0 and emit settled before the pictures were fetched.
    release(reply);
}

// Leaves the reply to the caller, which must release it whether or not a picture comes back.
std::optional<QByteArray> SupportContactService::pictureOf(QNetworkReply* reply, const char* what) {
    std::optional<QByteArray> bytes = ReplyBodyCap::finishedBody(reply);
    if (!bytes) {
        qWarning().noquote() << QStringLiteral("Download %1 failed:").arg(QLatin1String(what))
                             << ReplyBodyCap::replyFailure(reply);
        return std::nullopt;
    }
    if (!isImage(*bytes)) {
        qWarning().noquote()
            << QStringLiteral("Downloaded %1 is not a valid image.").arg(QLatin1String(what));
        return std::nullopt;
    }
    return bytes;
}

void SupportContactService::onDownloadWhatsAppGroupPic() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply == nullptr) {
        return;
    }
    if (const std::optional<QByteArray> bytes = pictureOf(reply, "WhatsApp group QR code")) {
        storeGroupPicture(*bytes);
    }
    release(reply);
}

void SupportContactService::storeGroupPicture(const QByteArray& bytes) {
    const QString path = whatsAppGroupCachePath();
    // mkpath also succeeds when the folder already exists, so this fails only if the folder cannot
    // be made.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qWarning() << "Failed to create WhatsApp QR cache directory.";
        return;
    }
    QString error;
    switch (saveAtomically(path, bytes, &error)) {
        case SaveResult::OpenFailed:
            qWarning() << "Failed to open WhatsApp QR cache file:" << error;
            return;
        case SaveResult::WriteFailed:
            qWarning() << "Failed to save WhatsApp QR cache file:" << error;
            return;
        case SaveResult::Saved:
            break;
    }
    // Set only after the file is in place and before the signal, so a receiver finds a path to the
    // complete picture. The failures above return early and leave the previous path.
    supportContact().whatsAppGroupQrImagePath = path;
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->updateWhatsAppSig();
    }
}

void SupportContactService::onDownloadAppQrCodePic() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply == nullptr) {
        return;
    }
    if (const std::optional<QByteArray> bytes = pictureOf(reply, "app QR code")) {
        storeAppPicture(*bytes);
    }
    release(reply);
}

void SupportContactService::storeAppPicture(const QByteArray& bytes) {
    // Stored under one fixed name whatever the reply calls itself: the
    // picture is decoded and written again as PNG.
    QByteArray png;
    // Encoding goes to memory first, so a picture that cannot be written as PNG never touches the
    // file on disk.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const bool encoded = QImage::fromData(bytes).save(&buffer, "PNG");
    const QString path = appQrCodePath();
    QString error;
    // Evaluated left to right: without an encoded picture no folder is made, and without a folder
    // no file is opened.
    if (!encoded || !QDir().mkpath(pictureFolder_) ||
        saveAtomically(path, png, &error) != SaveResult::Saved) {
        qWarning() << "Failed to save the app QR code:" << error;
        if (OzraIntermidate* hub = ozraHub()) {
            emit hub->popupNotificationSig(kMsgAvatarSaveFailed);
        }
        return;
    }
    // As with the group picture, the path is published before the signal that tells others to read
    // it.
    supportContact().appDownloadQrImagePath = path;
    if (OzraIntermidate* hub = ozraHub()) {
        emit hub->updateMobileAppQrCodeSig();
    }
}

void SupportContactService::loadCachedSupportContact(const QString& storedEmail) {
    const QString email = storedEmail.trimmed();
    // A stored value of blanks alone is empty after trimming and leaves the current address
    // unchanged.
    if (!email.isEmpty()) {
        supportContact().techSupportEmail = email;
    }
    // The cached picture is the service's, of whatever format: decoding it
    // asks every image plugin (loading them all), which a start without the
    // file does not need to do.
    const QString cached = whatsAppGroupCachePath();
    // A file that no longer decodes is passed over, so the path stays unset until a download
    // replaces the picture.
    if (QFileInfo::exists(cached) && !QImage(cached).isNull()) {
        supportContact().whatsAppGroupQrImagePath = cached;
    }
    // Called even when nothing was found, so the window shows the contact as it now stands.
    if (hooks_.refreshSupportWindow) {
        hooks_.refreshSupportWindow();
    }
}

}  // namespace shell
