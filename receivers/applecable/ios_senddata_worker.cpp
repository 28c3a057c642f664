/*
 * Cuts the queued byte stream back into packets and runs the protocol on them one at a time, on
 * the calling thread. The length word is the only packet boundary, so a bad one ends the session.
 * A bad body has already left the queue whole, so it can be skipped and the next length word is
 * still found.
 */
#include "receivers/applecable/ios_senddata_worker.h"

#include <span>

#include <QDebug>

#include "receivers/applecable/CableByteQueue.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/qtcapture/AppleCableProtocol.h"

namespace receivers {

ios_senddata_worker::ios_senddata_worker(qtcapture::AppleCableProtocol* protocol,
                                         qtcapture::SampleBufferSink* sink)
    : protocol_(protocol), sink_(sink) {
}

void ios_senddata_worker::run(CableByteQueue& byteQueue) {
    // raiseStop is true where this loop found the failure itself, so that the reader's loop stops
    // as well.
    auto end = [this](bool raiseStop) {
        if (raiseStop) {
            castStopRequested.store(true, std::memory_order_release);
        }
        emit finishSendDataSig();
    };
    for (;;) {
        std::uint8_t lengthBytes[4];
        if (castStopRequested.load() || !byteQueue.popExact(lengthBytes, castStopRequested)) {
            end(false);
            return;
        }
        // Bytes 14 00 00 00 (hex) give 20, so 16 body bytes follow.
        const std::uint32_t length = static_cast<std::uint32_t>(lengthBytes[0]) |
                                     (static_cast<std::uint32_t>(lengthBytes[1]) << 8) |
                                     (static_cast<std::uint32_t>(lengthBytes[2]) << 16) |
                                     (static_cast<std::uint32_t>(lengthBytes[3]) << 24);
        // Must come before the subtraction: a length of 3 would wrap to a body of 4294967295
        // bytes.
        if (length < 4) {
            qCritical().noquote() << "苹果有线外层包长度小于头部长度，终止当前会话:" << length;
            end(true);
            return;
        }
        const std::uint32_t bodyLength = length - 4;
        if (bodyLength > kMaxBody) {
            qCritical().noquote() << "苹果有线外层包体超过接收缓冲区，终止当前会话:"
                                  << "body=" << bodyLength << "capacity=" << kMaxBody;
            end(true);
            return;
        }
        body_.resize(bodyLength);
        if (!byteQueue.popExact(body_, castStopRequested)) {
            end(false);
            return;
        }
        if (bodyLength < 4) {
            qWarning().noquote() << "苹果有线内层包不足4字节，丢弃当前包:" << bodyLength;
            ++dropped_;
            continue;
        }
        try {
            if (!protocol_->handlePacket(std::span<const std::uint8_t>(body_), *sink_)) {
                qCritical().noquote() << "苹果有线回复写入失败，终止当前会话";
                end(true);
                return;
            }
            ++packets_;
        } catch (const std::out_of_range& truncation) {
            qWarning().noquote() << "苹果有线内层包被截断，丢弃当前包:" << truncation.what();
            ++dropped_;
        }
    }
}

}  // namespace receivers
