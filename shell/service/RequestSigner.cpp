#include "shell/service/RequestSigner.h"

#include <QCryptographicHash>

namespace shell {

QString signRequestParameters(const QMap<QString, QString>& parameters,
                              const QString& signingSuffix) {
    QString text;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        text += it.key();
        text += it.value();
    }
    text += signingSuffix;
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

}  // namespace shell
