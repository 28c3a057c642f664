#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <QObject>

// The dispatcher of an iPhone cable session: takes packets off the byte
// queue (u32 little-endian length, this word included, then the body) and
// hands each body to the protocol, which answers the phone and feeds the
// sample buffers to the media sink.
//
// A length under 4 or a body over kMaxBody ends the session (the stream has
// lost its framing); a body under 4 bytes, or one the parsers find damaged,
// is dropped with a warning and the session goes on. A reply that cannot be
// written ends the session. Emits finishSendDataSig when it ends.
//
// Memory: one body buffer, grown to the largest body seen (at most
// kMaxBody) and parsed in place.
//
// Threads: run() on the dispatcher thread ("acable-proto").
namespace receivers {

namespace qtcapture {
class AppleCableProtocol;
class SampleBufferSink;
}  // namespace qtcapture

class CableByteQueue;

class ios_senddata_worker : public QObject {
    Q_OBJECT

public:
    static constexpr std::uint32_t kMaxBody = 41472000;

    ios_senddata_worker(qtcapture::AppleCableProtocol* protocol, qtcapture::SampleBufferSink* sink);

    void run(CableByteQueue& byteQueue);

    // Any thread.
    std::uint64_t packetsHandled() const { return packets_.load(); }
    std::uint64_t packetsDropped() const { return dropped_.load(); }

signals:
    void finishSendDataSig();

private:
    qtcapture::AppleCableProtocol* protocol_;
    qtcapture::SampleBufferSink* sink_;
    std::vector<std::uint8_t> body_;  // dispatcher thread only
    std::atomic<std::uint64_t> packets_{0};
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace receivers
