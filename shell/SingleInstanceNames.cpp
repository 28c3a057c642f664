/*
 * Derives the three per-user object names by hashing the configuration folder's path into a short
 * scope and appending that scope to fixed base names.
 */
#include "shell/SingleInstanceNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>

namespace shell {

SingleInstanceNames SingleInstanceNames::forScope(const QString& scope) {
    const QString suffix = QStringLiteral("_") + scope;
    return {QStringLiteral("morvane_single_instance_semaphore") + suffix,
            QStringLiteral("morvane_single_instance_memory") + suffix,
            QStringLiteral("MorvaneUniqueServer") + suffix};
}

QString SingleInstanceNames::scopeOf(const QString& configFolder) {
    // The path is made absolute and cleaned first, so "/home/u/.config/" and
    // "/home/u/x/../.config" give the same digest; symbolic links are not resolved.
    const QByteArray digest = QCryptographicHash::hash(
        QDir::cleanPath(QDir(configFolder).absolutePath()).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(16));
}

SingleInstanceNames SingleInstanceNames::forCurrentUser() {
    return forScope(
        scopeOf(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
}

}  // namespace shell
