/*
 * Moves the phone's bytes from the read endpoint into the byte queue in a single loop. A raised
 * stop flag or a refused push leaves the loop by break, a failed read or a long silence by return.
 * Either way finishRevDataSig goes out once, as the last step, and that signal lets the session
 * begin its teardown.
 */
#include "receivers/applecable/ios_revdata_worker.h"

#include <vector>

#include <QDebug>

#include "platform/usb/UsbDeviceHandle.h"
#include "receivers/applecable/CableByteQueue.h"
#include "receivers/castsource/CastSession.h"

namespace receivers {

using platform::usb::UsbError;

ios_revdata_worker::ios_revdata_worker(platform::usb::UsbDeviceHandle* handle,
                                       std::uint8_t readEndpoint)
    : handle_(handle), readEndpoint_(readEndpoint) {
}

void ios_revdata_worker::run(CableByteQueue& byteQueue) {
    std::vector<std::uint8_t> buffer(kReadSize);
    auto lastData = std::chrono::steady_clock::now();
    while (!castStopRequested.load()) {
        const auto result = handle_->bulkIn(readEndpoint_, buffer, kReadTimeout);
        if (result.transferred > 0) {
            // Bytes of a read that timed out belong to the stream too.
            if (!byteQueue.push(std::span<const std::uint8_t>(buffer.data(), result.transferred),
                                castStopRequested)) {
                break;
            }
            // Taken after the push, so time spent inside it does not count as silence.
            lastData = std::chrono::steady_clock::now();
        }
        if (result.error == UsbError::Ok) {
            continue;
        }
        // An empty read is tolerated while the last byte is under 5 s old, about 20 time-outs of
        // 250 ms in a row.
        if (result.error == UsbError::Timeout && !castStopRequested.load() &&
            std::chrono::steady_clock::now() - lastData < kSilenceLimit) {
            continue;
        }
        if (castStopRequested.load()) {
            break;
        }
        qInfo().noquote() << "断开连接" << platform::usb::usbErrorText(result.error);
        if (!castSessionActive.load()) {
            qWarning().noquote() << "接受数据失败,请重试！若多次出现请重启手机";
            castStopRequested.exchange(true);
        }
        emit finishRevDataSig();
        return;
    }
    qInfo().noquote() << "断开连接2";
    emit finishRevDataSig();
}

}  // namespace receivers
