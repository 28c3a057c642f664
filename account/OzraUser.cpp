#include "account/OzraUser.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QImage>

#include "shell/hub/ProcessValues.h"

OzraUser::OzraUser(QObject* parent) : QObject(parent) {
}

QString OzraUser::avatarFileNameFor(const QString& avatarUrl) {
    if (avatarUrl.isEmpty()) {
        return {};
    }
    const QByteArray hash =
        QCryptographicHash::hash(avatarUrl.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("avatar_%1.png").arg(QString::fromLatin1(hash));
}

void OzraUser::downloadAvatar() {
    qInfo().noquote() << "[account] avatar download is not available in this build";
}

void OzraUser::abortAvatarDownload() {
    signedInAccount() = SignedInAccount{};
    accountSignedIn().store(false);
    cachedAvatarPath_.clear();
}

bool OzraUser::loadCachedAvatar() {
    cachedAvatarPath_.clear();
    const QString name = avatarFileNameFor(signedInAccount().avatarUrl);
    if (name.isEmpty() || avatarCacheFolder_.isEmpty()) {
        return false;
    }
    const QString path = QDir(avatarCacheFolder_).filePath(name);
    if (QImage(path).isNull()) {
        return false;
    }
    cachedAvatarPath_ = path;
    return true;
}
