/*
 * Keeps the signed-in user's avatar as a PNG file named after a hash of its address, and announces
 * changes by signals. loadSignedInAccount() uses only the disk; downloadAvatar() shows the cached
 * file and then sends a request, whose reply goes through onAvtarDownloaded(), a pool task that
 * writes the file, and finishAvatarSave(). pendingAvatar_ tracks the one download that still
 * counts. The reply handler and finishAvatarSave() both compare the address they worked for with
 * the process-wide account, so an overtaken picture is not shown.
 */
#include "account/OzraUser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>

#include "shell/hub/ProcessValues.h"
#include "shell/service/ReplyBodyCap.h"

namespace {

// Dynamic property that carries the address along with its reply, because the account's address
// can change while the request runs.
const char kRequestedUrlProperty[] = "requestedAvatarUrl";

// Applied to the first address and to each redirect target. QUrl keeps the scheme in lower case,
// so these comparisons suffice; "http:a.png" fails for want of a host.
bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

// Decodes, shrinks to 512 x 512 at most and writes the picture atomically;
// false when any step fails (an older file at `path` then stays).
bool saveAvatarPicture(const QByteArray& body, const QString& path) {
    QImage image = QImage::fromData(body);
    if (image.isNull()) {
        qDebug().noquote() << "[account/avatar] the avatar is not a picture";
        return false;
    }
    // A 1024 x 768 picture becomes 512 x 384; one that already fits keeps its size.
    if (image.width() > OzraUser::kAvatarSidePixels ||
        image.height() > OzraUser::kAvatarSidePixels) {
        image = image.scaled(OzraUser::kAvatarSidePixels, OzraUser::kAvatarSidePixels,
                             Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qDebug().noquote() << "[account/avatar] the avatar cache folder cannot be made";
        return false;
    }
    QSaveFile file(path);
    // The order matters: only commit() puts the temporary file in place of `path`, and without it
    // QSaveFile discards what was written. The format is named because a device, unlike a file
    // name, has no suffix to derive it from.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        qDebug().noquote() << "[account/avatar] the avatar cannot be saved:" << file.errorString();
        return false;
    }
    return true;
}

}  // namespace

OzraUser::OzraUser(QObject* parent) : QObject(parent) {
}

OzraUser::~OzraUser() {
    // Save tasks may still be running afterwards; they hold only a QPointer to this object.
    abortPendingAvatar();
}

QString OzraUser::avatarFileNameFor(const QString& avatarUrl) {
    const QString trimmed = avatarUrl.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    // The hash gives 64 hex digits whatever the address contains, so no character of it can be
    // unfit for a file name.
    const QByteArray hash =
        QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("avatar_%1.png").arg(QString::fromLatin1(hash));
}

QString OzraUser::avatarCachePath(const QString& avatarUrl) const {
    const QString name = avatarFileNameFor(avatarUrl);
    if (name.isEmpty()) {
        return {};
    }
    // This only computes the path; the folder itself is made when a picture is saved.
    QString folder = cacheFolderOverride_;
    if (folder.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (base.isEmpty()) {
            return {};
        }
        folder = QDir(base).filePath(QStringLiteral("avatar-cache"));
    }
    return QDir(folder).filePath(name);
}

bool OzraUser::loadCachedAvatar() {
    const QString path = avatarCachePath(signedInAccount().avatarUrl);
    // The file is decoded in full, so a damaged one counts as no cached avatar.
    if (!path.isEmpty() && QFileInfo::exists(path) && !QImage(path).isNull()) {
        cachedAvatarPath_ = path;
        return true;
    }
    cachedAvatarPath_.clear();
    return false;
}

void OzraUser::loadSignedInAccount() {
    // The flag and the cached path are set before the signal, so its receivers find both up to
    // date. The argument is inverted: a found picture emits false.
    accountSignedIn().store(true);
    const bool cached = loadCachedAvatar();
    qInfo().noquote() << "[account] signed-in account loaded";
    emit updateUsberBtnAvtarSig(!cached);
}

void OzraUser::downloadAvatar() {
    const QString avatarUrl = signedInAccount().avatarUrl;
    if (avatarUrl.trimmed().isEmpty()) {
        abortPendingAvatar();
        cachedAvatarPath_.clear();
        emit onlyUpdateUserAvtarSig(true);
        emit updateUserInfoSig(true);
        return;
    }
    // Kept so that the signals below go out only when the path changes; a repeated call for the
    // same avatar makes nobody reload it.
    const QString previous = cachedAvatarPath_;
    const QString path = avatarCachePath(avatarUrl);
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        if (QImage(path).isNull()) {
            // A file that does not decode is not shown, and the download below may replace it.
            cachedAvatarPath_.clear();
        } else {
            cachedAvatarPath_ = path;
            if (cachedAvatarPath_ != previous) {
                emit onlyUpdateUserAvtarSig(false);
                emit updateUserInfoSig(false);
            }
        }
    } else {
        cachedAvatarPath_.clear();
    }

    // Done before the new address is tested, so that even an unusable one leaves no download of
    // the former address pending.
    abortPendingAvatar();
    const QUrl url(avatarUrl);
    if (!isWebAddress(url)) {
        qDebug().noquote() << "[account/avatar] the avatar address is not an http(s) address";
        return;
    }
    QNetworkRequest request(url);
    // This policy follows http to https but not https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kAvatarTransferTimeoutMs);
    QNetworkReply* reply = network_.get(request);
    // Stored untrimmed, exactly as in the account, because onAvtarDownloaded() compares the two
    // strings as they are.
    reply->setProperty(kRequestedUrlProperty, avatarUrl);
    // An oversized body is abandoned as soon as it shows, not after it was
    // read: by its announced length or by the bytes already received.
    shell::ReplyBodyCap::attach(reply, kAvatarBodyLimitBytes, QStringLiteral("avatar"));
    pendingAvatar_ = reply;
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (!isWebAddress(target)) {
            // abort() ends the reply with an error, so it still reaches onAvtarDownloaded(), which
            // drops and deletes it.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &OzraUser::onAvtarDownloaded);
}

void OzraUser::onAvtarDownloaded() {
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (reply == nullptr) {
        return;
    }
    const bool current = reply == pendingAvatar_;
    if (current) {
        pendingAvatar_.clear();
    }
    const QString requestedUrl = reply->property(kRequestedUrlProperty).toString();
    QByteArray body;
    // The body of an overtaken reply is not read; it stays empty and so takes the same way out
    // below as a failed or oversized one.
    if (current) {
        body = shell::ReplyBodyCap::finishedBody(reply).value_or(QByteArray());
    }
    const QNetworkReply::NetworkError error = reply->error();
    reply->deleteLater();
    if (error != QNetworkReply::NoError || requestedUrl != signedInAccount().avatarUrl ||
        body.isEmpty()) {
        qDebug().noquote() << "[account/avatar] avatar reply dropped (error" << error << "body"
                           << body.size() << "bytes)";
        return;
    }
    const QString path = avatarCachePath(requestedUrl);
    if (path.isEmpty()) {
        return;
    }
    // The task takes copies and a guarded pointer because this object may die while the picture is
    // written. Its result is posted to the application object, so the pool thread has no need to
    // touch `self`.
    QPointer<OzraUser> self(this);
    QThreadPool::globalInstance()->start([self, body, requestedUrl, path] {
        if (!saveAvatarPicture(body, path)) {
            return;
        }
        // The guard is read only on the GUI thread, where the object dies.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, requestedUrl, path] {
                if (self) {
                    self->finishAvatarSave(requestedUrl, path);
                }
            },
            Qt::QueuedConnection);
    });
}

void OzraUser::finishAvatarSave(const QString& requestedUrl, const QString& path) {
    if (requestedUrl != signedInAccount().avatarUrl) {
        return;  // a newer address or a log-out made this picture stale
    }
    // Both signals go out even when the path is the same as before, since the file behind it has
    // just been rewritten.
    cachedAvatarPath_ = path;
    emit onlyUpdateUserAvtarSig(false);
    emit updateUserInfoSig(false);
}

void OzraUser::abortPendingAvatar() {
    if (QNetworkReply* reply = pendingAvatar_.data()) {
        // Clearing and disconnecting come first because abort() emits finished() at once, which
        // would run onAvtarDownloaded(). As that slot no longer sees the reply, it is deleted
        // here.
        pendingAvatar_.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void OzraUser::clearAccount() {
    abortPendingAvatar();
    // Emptying the address also makes finishAvatarSave() ignore a save task that is still running.
    signedInAccount() = SignedInAccount{};
    cachedAvatarPath_.clear();
    accountSignedIn().store(false);
}
