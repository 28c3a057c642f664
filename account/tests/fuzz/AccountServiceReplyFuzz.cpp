// Fuzz target of the account service's replies as the login and the update
// checks read them: any bytes give a reply object or a parse error, and
// every field read from it is defined; the offered version is compared
// with this program's version both ways consistently.
#include <cstddef>
#include <cstdint>

#include "account/ServiceReplies.h"
#include "account/VersionNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const account::ReplyObject reply = account::parseReplyObject(body);
    if (reply.ok != reply.parseError.isEmpty()) {
        __builtin_trap();
    }
    if (reply.ok) {
        const account::QrCodeReply qr = account::readQrCodeReply(reply.root);
        const account::LoginStatusReply status = account::readLoginStatusReply(reply.root);
        if (qr.code != status.code) {
            __builtin_trap();
        }
    }
    const QString ours = QStringLiteral("1.0.20");
    for (const account::VersionOffer& offer :
         {account::readAutomaticVersionReply(body), account::readManualVersionReply(body)}) {
        const account::VersionNumber offered = account::parseVersionNumber(offer.version);
        const account::VersionNumber current = account::parseVersionNumber(ours);
        if (account::compareVersionNumbers(offered, current) !=
            -account::compareVersionNumbers(current, offered)) {
            __builtin_trap();
        }
    }
    (void)account::readInstallerUrlReply(body);
    return 0;
}
