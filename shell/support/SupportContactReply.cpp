/*
 * Turns the bytes of a support-contact reply into a plain struct with a status, without throwing
 * or logging. The code is checked before the data, so the contact fields are filled only for an
 * accepted reply.
 */
#include "shell/support/SupportContactReply.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace shell {

SupportContactReply parseSupportContactReply(const QByteArray& body) {
    SupportContactReply reply;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Valid JSON with an array as its root has no parser error, so it gets a text of its own;
    // status keeps its NotAnObject default.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        reply.parseError = parseError.error != QJsonParseError::NoError
                               ? parseError.errorString()
                               : QStringLiteral("the root is not an object");
        return reply;
    }
    const QJsonObject root = document.object();
    // Only a JSON number is taken: the text "200001" reads as 0 and ends as Refused.
    reply.code = root.value(QStringLiteral("code")).toInt(0);
    if (reply.code != SupportContactReply::kOkCode) {
        reply.status = SupportContactReply::Status::Refused;
        return reply;
    }
    const QJsonObject data = root.value(QStringLiteral("data")).toObject();
    reply.email = data.value(QStringLiteral("email")).toString();
    reply.groupPictureUrl = data.value(QStringLiteral("whatapp_qun")).toString();
    reply.appPictureUrl = data.value(QStringLiteral("download_qrcode")).toString();
    reply.status = SupportContactReply::Status::Ok;
    return reply;
}

}  // namespace shell
