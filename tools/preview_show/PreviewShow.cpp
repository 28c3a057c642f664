// preview_show <portrait|landscape|local>
//
// Shows the preview window in English with a cast running (a portrait or a
// landscape phone over Wi-Fi, or a local clip) and keeps presenting a drawn
// test picture at 30 frames a second until it is closed, so that a person
// or a script (take-screenshots.sh, with xdotool under Xvfb) can work the
// window. Prints "ready x y width height" (the window's frame) once the
// picture is shown.
#include <cstdio>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include "media/camera/VirtualCameraFrameWorker.h"
#include "media/castview/OzraScreenCastWidget.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/session/MediaNotifier.h"
#include "preview/cameraWidget.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/OzraIntermidate.h"
#include "ui/settings/LanguageSettingPage.h"

namespace {

// A phone's screen: a gradient, a header and a few cards, in NV12
// (limited-range BT.709), as a decoder publishes it.
std::vector<std::uint8_t> drawPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(32, 92, 170));
    gradient.setColorAt(1, QColor(120, 40, 130));
    painter.fillRect(image.rect(), gradient);
    // All sizes derive from the shorter side. At 1280x720 the unit is 60, the header is 120 high
    // and the cards start at 180, 360 and 540, so the last ends at 660 and still fits.
    const int unit = std::min(width, height) / 12;
    painter.fillRect(0, 0, width, unit * 2, QColor(20, 20, 30));
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(unit);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, width, unit * 2), Qt::AlignCenter, QStringLiteral("12:30"));
    for (int i = 0; i < 3; ++i) {
        const QRect card(unit, unit * 3 + i * unit * 3, width - 2 * unit, unit * 2);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(card, unit / 3, unit / 3);
    }
    // Ends the painting before the pixels are read back below.
    painter.end();
    // NV12 holds one luma byte per pixel, then a half-height plane of interleaved chroma pairs.
    // For 1280x720 that is 1382400 bytes, with the chroma starting at 921600.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 3 / 2);
    std::uint8_t* uv = frame.data() + static_cast<std::size_t>(width) * height;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const double r = qRed(row[x]);
            const double g = qGreen(row[x]);
            const double b = qBlue(row[x]);
            // Black gives 16 and white about 235, the limits of the luma range.
            frame[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(16 + (0.1826 * r + 0.6142 * g + 0.0620 * b));
            // One pixel in each 2x2 block supplies the chroma, its top left one, without
            // averaging. A pair takes two bytes, so an even x is also its byte offset: x 6, y 4
            // writes bytes 6 and 7 of chroma row 2. Width and height must be even for this layout.
            if (y % 2 == 0 && x % 2 == 0) {
                std::uint8_t* c = uv + static_cast<std::size_t>(y / 2) * width + x;
                // The factors in each chroma row add up to zero, so greys stay at the neutral
                // value of about 128.
                c[0] = static_cast<std::uint8_t>(128 + (-0.1006 * r - 0.3386 * g + 0.4392 * b));
                c[1] = static_cast<std::uint8_t>(128 + (0.4392 * r - 0.3989 * g - 0.0403 * b));
            }
        }
    }
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const char* kind = argc > 1 ? argv[1] : "portrait";
    const bool local = std::strcmp(kind, "local") == 0;
    // A local clip uses the landscape size; any unknown word falls through to a portrait phone
    // over Wi-Fi.
    const bool landscape = local || std::strcmp(kind, "landscape") == 0;
    const int width = landscape ? 1280 : 720;
    const int height = landscape ? 720 : 1280;

    OzraIntermidate hub;
    // The hub and the notifier are locals reached through global pointers, so both are set before
    // the window is built and cleared before main returns.
    setOzraHub(&hub);
    media::MediaNotifier notifier;
    media::MediaNotifier::install(&notifier);
    QObject::connect(&notifier, &media::MediaNotifier::changeWindowSizeSig, &hub,
                     &OzraIntermidate::changeWindowSizeSig);
    LanguageSettingPage languages;
    media::allocateGlobalFrameBuffers();
    receivers::setCastSource(local ? receivers::CastSourceKind::LocalMedia
                                   : receivers::CastSourceKind::AndroidWifi);
    media::resetFrameExchangeForSession();

    cameraWidget window;
    // Emitted after the window exists, because a signal reaches only the slots connected by then.
    emit hub.getDefaultLangSig(0);
    media::OzraScreenCastWidget& view = *window.castView();
    view.setCameraWorker(nullptr);
    view.applyDecoderGeometry(
        media::SourceGeometry{width, height, width, height, width / 2, height / 2}, landscape,
        true);
    window.move(200, 60);
    window.show();

    // Drawn once and published again on every tick. The timer's lambda captures this and the flag
    // by reference, so both are declared before the timer and outlive it.
    std::vector<std::uint8_t> picture = drawPicture(width, height);
    bool announced = false;
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, [&] {
        bool wasReady = false;
        {
            // The guard covers the publishing alone. It is released before the signal goes out,
            // since directly connected slots run inside the emit and may need the frame data
            // themselves.
            media::FrameDataGuard guard;
            wasReady = media::publishLocked(picture.data(), width, height);
        }
        if (wasReady) {
            emit notifier.renderAppleVideoSig(width, height);
        }
        // Waits until the view has taken five frames and the window is visible, so a script that
        // acts on the line finds a picture there; the flag keeps it to one line.
        if (!announced && view.framesTaken() >= 5 && window.isVisible()) {
            announced = true;
            // Includes the window manager's border and title bar, so it can differ from the
            // widget's own size.
            const QRect frame = window.frameGeometry();
            std::printf("ready %d %d %d %d\n", frame.x(), frame.y(), frame.width(), frame.height());
            // Standard output into a pipe is buffered, and without the flush a waiting script
            // would not see the line while the window is open.
            std::fflush(stdout);
        }
    });
    // 33 ms gives about 30 ticks a second, and they arrive only once exec() runs the event loop.
    frames.start(33);
    const int result = QApplication::exec();
    // Clears the global pointers while the objects behind them still exist.
    media::MediaNotifier::install(nullptr);
    setOzraHub(nullptr);
    return result;
}
