#pragma once

// What the send-to-picture latency benchmarks share: an in-process phone that
// sends a clip's access units in real time to an Android Wi-Fi video server
// (parameter sets and geometry first), noting each unit's send time by its
// painted index; a stand-in cast view that notes when each picture was
// published; and the percentiles of the differences.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include "media/tests/support/FrameCollector.h"
#include "media/tests/support/TestStreamMaker.h"
#include "receivers/framing/AndroidCastPacket.h"

namespace bench {

using LatencyClock = std::chrono::steady_clock;
using SendTimes = std::map<int, LatencyClock::time_point>;

// Notes the first publication time of every painted index.
class PublishTimes : public media::testing::FrameCollector {
public:
    std::mutex mutex;
    SendTimes published;
    void note() {
        const int index = lastIndex();
        std::lock_guard<std::mutex> lock(mutex);
        if (index >= 0 && published.count(index) == 0) {
            published[index] = LatencyClock::now();
        }
    }
    void reset() {
        std::lock_guard<std::mutex> lock(mutex);
        published.clear();
    }
};

struct LatencyPercentiles {
    double p50 = 0;
    double p99 = 0;
    std::size_t count = 0;
};

// Milliseconds from each index's send to its publication.
inline LatencyPercentiles latencyPercentiles(PublishTimes& collector, const SendTimes& sent,
                                             std::mutex& sentMutex) {
    std::vector<double> latencies;
    {
        std::lock_guard<std::mutex> a(collector.mutex);
        std::lock_guard<std::mutex> b(sentMutex);
        for (const auto& [index, when] : collector.published) {
            const auto it = sent.find(index);
            if (it != sent.end()) {
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(when - it->second).count());
            }
        }
    }
    LatencyPercentiles p;
    if (latencies.empty()) {
        return p;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies[std::min(
            latencies.size() - 1,
            static_cast<std::size_t>(q * static_cast<double>(latencies.size())))];
    };
    p.p50 = at(0.5);
    p.p99 = at(0.99);
    p.count = latencies.size();
    return p;
}

inline QByteArray androidRecord(std::uint32_t type, const std::uint8_t* data, std::size_t size,
                                std::int64_t ts) {
    receivers::AndroidCastPacketHeader h;
    h.type = type;
    h.payloadLength = static_cast<std::int32_t>(size);
    h.timestampUs = ts;
    QByteArray out(16, 0);
    h.write(reinterpret_cast<std::uint8_t*>(out.data()));
    out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return out;
}

// Runs on its own thread; returns when the clip was sent and the
// connection closed.
inline void sendAndroidWifiClip(quint16 port, const media::testing::EncodedStream& stream,
                                int width, int height,
                                std::map<int, std::chrono::steady_clock::time_point>& sent,
                                std::mutex& sentMutex) {
    using Clock = std::chrono::steady_clock;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) {
        return;
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const auto& sps = stream.sps;
    const auto& pps = stream.pps;
    socket.write(androidRecord(1, sps.data() + 4, sps.size() - 4, 0));
    socket.write(androidRecord(2, pps.data() + 4, pps.size() - 4, 0));
    const QByteArray geometry = QByteArray(R"({"deviceWidth":)") + QByteArray::number(width) +
                                QByteArray(R"(,"deviceHeight":)") + QByteArray::number(height) +
                                "}";
    socket.write(androidRecord(4, reinterpret_cast<const std::uint8_t*>(geometry.constData()),
                               static_cast<std::size_t>(geometry.size()), 0));
    socket.waitForBytesWritten(1000);
    const auto start = Clock::now();
    for (const auto& unit : stream.units) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(unit.ptsUs));
        // The phone sends each unit without its leading start code;
        // parameter sets travel separately.
        std::vector<std::uint8_t> payload;
        for (const auto& nal : media::testing::splitNalUnits(unit.bytes)) {
            const int type = nal[4 - (nal[2] == 1 ? 1 : 0)] & 0x1F;
            if (type == 7 || type == 8) {
                continue;
            }
            if (!payload.empty()) {
                payload.insert(payload.end(), {0, 0, 0, 1});
            }
            const std::size_t skip = nal[2] == 1 ? 3 : 4;
            payload.insert(payload.end(), nal.begin() + static_cast<std::ptrdiff_t>(skip),
                           nal.end());
        }
        {
            std::lock_guard<std::mutex> lock(sentMutex);
            sent[unit.index] = Clock::now();
        }
        socket.write(androidRecord(3, payload.data(), payload.size(), unit.ptsUs));
        socket.waitForBytesWritten(1000);
    }
    QThread::msleep(500);
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState) {
        socket.waitForDisconnected(2000);
    }
}

}  // namespace bench
