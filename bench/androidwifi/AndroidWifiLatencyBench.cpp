// Phone-send to published-picture latency of the Android Wi-Fi road at
// 1080p30: an in-process phone sends a 1080x1920 H.264 clip (frame index
// painted into every picture) in real time to the video server; the time
// from each record's send to the moment its picture is published in the
// frame exchange (where the cast view and the camera worker take it) is
// recorded per frame. Prints p50 and p99 against the frame interval.
//
// Usage: AndroidWifiLatencyBench [frames]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QTcpSocket>

#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "media/tests/support/FrameCollector.h"
#include "media/tests/support/TestStreamMaker.h"
#include "receivers/androidwifi/OzraVideoTcpServer.h"
#include "receivers/castsource/CastSession.h"
#include "receivers/castsource/CastViewInstance.h"
#include "receivers/framing/AndroidCastPacket.h"

namespace {

using Clock = std::chrono::steady_clock;

QByteArray record(std::uint32_t type, const std::uint8_t* data, std::size_t size, std::int64_t ts) {
    receivers::AndroidCastPacketHeader h;
    h.type = type;
    h.payloadLength = static_cast<std::int32_t>(size);
    h.timestampUs = ts;
    QByteArray out(16, 0);
    h.write(reinterpret_cast<std::uint8_t*>(out.data()));
    out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    return out;
}

// Collects publish times per painted index.
class TimingCollector : public media::testing::FrameCollector {
public:
    std::mutex mutex;
    std::map<int, Clock::time_point> published;
    void note() {
        const int index = lastIndex();
        std::lock_guard<std::mutex> lock(mutex);
        if (index >= 0 && published.count(index) == 0) {
            published[index] = Clock::now();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    media::testing::StreamRecipe spec;
    spec.width = 1080;
    spec.height = 1920;
    spec.frames = frames;
    spec.gop = 60;
    spec.bitrateKbps = 8000;
    const auto stream = media::testing::makeStream(spec);
    if (!stream.ok()) {
        std::fprintf(stderr, "libx264 is not available\n");
        return 1;
    }
    media::resolutionTier.store(media::kTierSource);
    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    TimingCollector collector;
    QObject::connect(
        &notifier, &media::MediaNotifier::renderAppleVideoSig, &collector,
        [&](int w, int h) {
            collector.onAppleFrame(w, h);
            collector.note();
        },
        Qt::DirectConnection);
    receivers::setCastViewInstance(&collector, &collector);
    receivers::OzraVideoTcpServer server(nullptr, 0);

    std::map<int, Clock::time_point> sent;
    std::mutex sentMutex;
    std::thread phone([&] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!socket.waitForConnected(5000)) {
            return;
        }
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        const auto& sps = stream.sps;
        const auto& pps = stream.pps;
        socket.write(record(1, sps.data() + 4, sps.size() - 4, 0));
        socket.write(record(2, pps.data() + 4, pps.size() - 4, 0));
        const QByteArray geometry(R"({"deviceWidth":1080,"deviceHeight":1920})");
        socket.write(record(4, reinterpret_cast<const std::uint8_t*>(geometry.constData()),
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
            socket.write(record(3, payload.data(), payload.size(), unit.ptsUs));
            socket.waitForBytesWritten(1000);
        }
        QThread::msleep(500);
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState) {
            socket.waitForDisconnected(2000);
        }
    });
    const auto deadline = Clock::now() + std::chrono::seconds(frames / 30 + 20);
    while (Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::lock_guard<std::mutex> lock(collector.mutex);
        if (collector.published.count(frames - 1) > 0) {
            break;
        }
    }
    phone.join();
    server.closeServer();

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
    if (latencies.empty()) {
        std::fprintf(stderr, "no picture was published\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto pct = [&](double p) {
        return latencies[std::min(
            latencies.size() - 1,
            static_cast<std::size_t>(p * static_cast<double>(latencies.size())))];
    };
    std::printf("frames sent %d, published %zu\n", frames, latencies.size());
    std::printf(
        "send -> published picture: p50 %.1f ms, p99 %.1f ms (frame interval 33.3 ms, "
        "p50/interval %.2f)\n",
        pct(0.5), pct(0.99), pct(0.5) / 33.333);
    media::MediaNotifier::install(nullptr);
    receivers::setCastViewInstance(nullptr, nullptr);
    return 0;
}
