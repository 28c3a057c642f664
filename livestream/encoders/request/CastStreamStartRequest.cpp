/*
 * Turns a cast-source number into its push source as 3 minus the number, so 0 gives AndroidWifi,
 * and registers the request with Qt.
 */
#include "livestream/encoders/request/CastStreamStartRequest.h"

namespace TeskarStream {

bool castPushSourceOf(int castSourceKind, CastPushSource* source) {
    if (castSourceKind < 0 || castSourceKind > 3 || source == nullptr) {
        return false;
    }
    *source = static_cast<CastPushSource>(3 - castSourceKind);
    return true;
}

void registerCastStreamStartRequestMetaType() {
    qRegisterMetaType<CastStreamStartRequest>("TeskarStream::CastStreamStartRequest");
}

}  // namespace TeskarStream
