// Fuzz target of the support-contact reply: any bytes give one of the three
// outcomes, and the fields are filled only for an accepted reply.
#include <cstddef>
#include <cstdint>

#include "shell/support/SupportContactReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const shell::SupportContactReply reply = shell::parseSupportContactReply(body);
    using Status = shell::SupportContactReply::Status;
    const bool filled = !reply.email.isEmpty() || !reply.groupPictureUrl.isEmpty() ||
                        !reply.appPictureUrl.isEmpty();
    if (reply.status != Status::Ok && filled) {
        __builtin_trap();
    }
    if (reply.status == Status::Ok && reply.code != shell::SupportContactReply::kOkCode) {
        __builtin_trap();
    }
    return 0;
}
