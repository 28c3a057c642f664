/*
 * Turns raw service answers into plain values, holding no state and doing no I/O. Login answers
 * take two steps: parseReplyObject() rejects a body that is not a JSON object, then a reader picks
 * the fields out of the root. Version and installer answers go from bytes to fields in one step,
 * so a malformed body there looks the same as an answer that offers nothing.
 */
#include "account/ServiceReplies.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

namespace account {
namespace {

const QLatin1String kPngDataPrefix("data:image/png;base64,");

// A number sent as a string, such as "200001", or one with a fraction reads as 0, which matches
// none of the reply codes.
int integer(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toInt(0);
}

QString text(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

QJsonObject child(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toObject();
}

// A body read without looking at parse errors: anything but an object
// reads as an empty object.
QJsonObject lenientObject(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

}  // namespace

ReplyObject parseReplyObject(const QByteArray& body) {
    ReplyObject reply;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        reply.parseError = error.errorString();
        return reply;
    }
    // A top-level array such as [1] parses without error, so it needs this check of its own.
    if (!document.isObject()) {
        reply.parseError = QStringLiteral("not a JSON object");
        return reply;
    }
    reply.ok = true;
    reply.root = document.object();
    return reply;
}

QrCodeReply readQrCodeReply(const QJsonObject& root) {
    QrCodeReply reply;
    reply.code = integer(root, "code");
    reply.errorCode = integer(root, "error_code");
    const QJsonObject data = child(root, "data");
    reply.uuid = text(data, "uuid");
    QString picture = text(data, "qrcode");
    // The prefix has to go first: the lenient decoder skips the colon, semicolon and comma but
    // would take the letters as picture data.
    if (picture.startsWith(kPngDataPrefix)) {
        picture.remove(0, kPngDataPrefix.size());
    }
    reply.picture = QByteArray::fromBase64(picture.toLatin1());
    return reply;
}

LoginStatusReply readLoginStatusReply(const QJsonObject& root) {
    LoginStatusReply reply;
    reply.code = integer(root, "code");
    const QJsonObject data = child(root, "data");
    reply.avatarUrl = text(data, "avatar");
    reply.token = text(data, "token");
    reply.userId = text(data, "user_id");
    reply.phoneNumber = text(data, "mobile");
    reply.nickname = text(data, "nickname");
    reply.email = text(data, "email");
    return reply;
}

VersionOffer readAutomaticVersionReply(const QByteArray& body) {
    // A missing level yields an empty object, so the chain needs no checks in between.
    const QJsonObject data = child(child(lenientObject(body), "data"), "data");
    return VersionOffer{text(data, "version"), text(data, "url"), text(data, "update_log")};
}

VersionOffer readManualVersionReply(const QByteArray& body) {
    const QJsonObject data = child(lenientObject(body), "data");
    return VersionOffer{text(data, "version"), QString(), text(data, "update_log")};
}

QString readInstallerUrlReply(const QByteArray& body) {
    return text(lenientObject(body), "data");
}

}  // namespace account
