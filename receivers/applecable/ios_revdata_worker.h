#pragma once

#include <chrono>
#include <cstdint>

#include <QObject>

namespace platform::usb {
class UsbDeviceHandle;
}

// The reader of an iPhone cable session: bulk reads of 16384 bytes with a
// 250 ms time-out on the read endpoint, every byte that arrives (also the
// bytes of a read that ran into its time-out) appended to the byte queue in
// order. Ends on a read error, after 5 s without a byte, or when the cast-
// stop flag is raised; a failure before the cast has started raises the
// flag itself. Emits finishRevDataSig when it ends.
//
// Threads: run() on the reader thread ("acable-usb-rx").
namespace receivers {

class CableByteQueue;

class ios_revdata_worker : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t kReadSize = 16384;
    static constexpr std::chrono::milliseconds kReadTimeout{250};
    static constexpr std::chrono::milliseconds kSilenceLimit{5000};

    ios_revdata_worker(platform::usb::UsbDeviceHandle* handle, std::uint8_t readEndpoint);

    void run(CableByteQueue& byteQueue);

signals:
    void finishRevDataSig();

private:
    platform::usb::UsbDeviceHandle* handle_;
    const std::uint8_t readEndpoint_;
};

}  // namespace receivers
