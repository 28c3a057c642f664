#pragma once

#include <QByteArray>
#include <QString>

namespace shell {

// The body of the account service's "/v1/GetSupportConfig" reply:
//   {"code": 200001, "data": {"email": "...", "whatapp_qun": "<picture
//    address>", "download_qrcode": "<picture address>"}}
// An absent "code" counts as 0; absent or non-text fields are empty. A pure
// function of the bytes (any size, any content), shared by the support
// contact and its fuzz target.
struct SupportContactReply {
    enum class Status {
        Ok = 1,
        NotAnObject,  // not JSON, or a root that is not an object
        Refused,      // "code" other than 200001
    };
    static constexpr int kOkCode = 200001;

    Status status = Status::NotAnObject;
    QString parseError;  // the JSON parser's text for NotAnObject
    int code = 0;
    QString email;
    QString groupPictureUrl;
    QString appPictureUrl;
};

SupportContactReply parseSupportContactReply(const QByteArray& body);

}  // namespace shell
