#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include <QApplication>

#include "media/frames/FrameExchange.h"
#include "media/session/MediaNotifier.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"

// What the preview benchmarks share: the application on the offscreen
// platform, the event hub, the frame buffers, and portrait 1080x1920 NV12
// frames with detail in every plane (so no road profits from uniform input).
namespace bench::preview {

constexpr int kFrameWidth = 1080;
constexpr int kFrameHeight = 1920;

inline std::vector<std::uint8_t> makeFrame(int index) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 3 / 2);
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const bool block =
                std::abs(x - (index * 37) % kFrameWidth) < 100 && std::abs(y - 900) < 100;
            frame[static_cast<std::size_t>(y) * kFrameWidth + x] =
                static_cast<std::uint8_t>(block ? 235 : 16 + (x + y + index) % 200);
        }
    }
    std::uint8_t* uv = frame.data() + static_cast<std::size_t>(kFrameWidth) * kFrameHeight;
    for (int y = 0; y < kFrameHeight / 2; ++y) {
        for (int x = 0; x < kFrameWidth; x += 2) {
            uv[static_cast<std::size_t>(y) * kFrameWidth + x] =
                static_cast<std::uint8_t>(64 + y % 128);
            uv[static_cast<std::size_t>(y) * kFrameWidth + x + 1] =
                static_cast<std::uint8_t>(64 + (x / 2) % 128);
        }
    }
    return frame;
}

// CPU time of the calling thread, in milliseconds.
inline double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The application, hub and frame buffers a preview window lives on, for
// the life of the benchmark (an Android Wi-Fi cast is current).
class Environment {
public:
    Environment(int& argc, char** argv) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app_ = std::make_unique<QApplication>(argc, argv);
        hub_ = std::make_unique<OzraIntermidate>();
        setOzraHub(hub_.get());
        media::allocateGlobalFrameBuffers();
        receivers::setCastSource(receivers::CastSourceKind::AndroidWifi);
        media::resetFrameExchangeForSession();
    }
    ~Environment() { setOzraHub(nullptr); }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<OzraIntermidate> hub_;
};

}  // namespace bench::preview
