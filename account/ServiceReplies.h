#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The bodies of the account and update service's replies, as the login and
// the update check read them. Every numeric field is read as an integer
// (0 when absent or not a number), every text field as a string (empty when
// absent or not a string). Pure functions of the bytes (any size, any
// content), shared by the clients and their fuzz target.
namespace account {

// Codes of the service's replies that the clients act on.
inline constexpr int kQrCodeIssued = 200001;    // a QR code came
inline constexpr int kLoginConfirmed = 200200;  // status or confirmation: confirmed
inline constexpr int kLoginExpired = 2100008;   // the attempt is over

// A reply body that must be a JSON object.
struct ReplyObject {
    bool ok = false;
    QString parseError;  // the parser's text when !ok
    QJsonObject root;
};
ReplyObject parseReplyObject(const QByteArray& body);

// "/v1/GetQrcode": {"code", "data": {"uuid", "qrcode"}, "error_code"}.
struct QrCodeReply {
    int code = 0;
    int errorCode = 0;
    QString uuid;
    // "data"."qrcode" without a leading "data:image/png;base64," (exact
    // case), Base64-decoded leniently.
    QByteArray picture;
};
QrCodeReply readQrCodeReply(const QJsonObject& root);

// "/v1/CheckStatus": {"code", "data": {"avatar", "token", "user_id",
// "mobile", "nickname", "email"}}; "/v1/ValidQrcode": {"code"}.
struct LoginStatusReply {
    int code = 0;
    QString avatarUrl;
    QString token;
    QString userId;
    QString phoneNumber;
    QString nickname;
    QString email;
};
LoginStatusReply readLoginStatusReply(const QJsonObject& root);

// What a version answer offers. The automatic check's answer nests the
// fields one level deeper ("data"."data") than the manual check's ("data");
// a body that is not a JSON object offers nothing (empty fields).
struct VersionOffer {
    QString version;
    QString url;  // automatic answer only
    QString updateLog;
};
VersionOffer readAutomaticVersionReply(const QByteArray& body);
VersionOffer readManualVersionReply(const QByteArray& body);

// "/v1/GetInstallerUrl": {"data": "<download address>"}.
QString readInstallerUrlReply(const QByteArray& body);

}  // namespace account
