/*
 * Shows cast video in a Qt widget and passes the same frames to the virtual-camera worker. A frame
 * signal makes onAppleFrame swap the exchange's buffers under the frame-data lock, copy the
 * picture into a pooled snapshot and share that snapshot between the worker and the presenter. The
 * repaint it requests then renders through the presenter and draws the presented pixels with
 * QPainter. Until videoReady is set, incoming frames are dropped and painting renders nothing new.
 * Edge drags and new frame sizes do not resize anything here; they are sent as size requests
 * through MediaNotifier.
 */
#include "media/castview/OzraScreenCastWidget.h"

#include <algorithm>
#include <cstring>

#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include "media/camera/VirtualCameraFrameWorker.h"
#include "media/castview/CastViewPresenter.h"
#include "media/castview/EdgeResize.h"
#include "media/frames/FrameExchange.h"
#include "media/frames/OutputGeometry.h"
#include "media/frames/WindowSizing.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"
#include "receivers/castsource/CastSession.h"

namespace media {

namespace {

// Copies element by element because QMatrix4x4 stores its data column by column, so a raw copy
// would come out transposed. The x translation m(0, 3), for example, lands at index 3.
std::array<float, 16> rowMajor(const QMatrix4x4& m) {
    std::array<float, 16> out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[static_cast<std::size_t>(4 * r + c)] = m(r, c);
        }
    }
    return out;
}

std::uint64_t steadyMs() {
    // One clock for the whole process, started by the first call, so ticks are comparable between
    // widgets but say nothing about the time of day.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Offset by one so that 0 never means "now".
    return static_cast<std::uint64_t>(clock.elapsed()) + 1;
}

}  // namespace

OzraScreenCastWidget::OzraScreenCastWidget(QWidget* parent, platform::RenderFaultHook faults)
    : QWidget(parent) {
    modelMatrix.setToIdentity();
    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    // Every paint covers the whole view, so nothing beneath it (the preview
    // window's styled frame) is painted again for each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);

    tickMs_ = steadyMs;
    timerStarter_ = [this](int delayMs, std::function<void()> fire) {
        // Passing the widget as context ties the timer to its lifetime: if the widget is destroyed
        // first, the callback does not run.
        QTimer::singleShot(delayMs, this, std::move(fire));
    };
    CastViewPresenter::Environment env;
    env.hasWindow = [] { return true; };
    env.clientSize = [this] { return std::pair<int, int>{width(), height()}; };
    // Calls through the member rather than copying the function, as startTimer does below, so a
    // clock or timer set later by setTickSource or setTimerStarter still reaches the presenter.
    env.tickMs = [this] { return tickMs_(); };
    env.startTimer = [this](int delayMs, std::function<void()> fire) {
        timerStarter_(delayMs, std::move(fire));
    };
    env.requestRepaint = [this] { update(); };
    env.rotation = [this] { return rotation; };
    env.modelMatrix = [this] { return rowMajor(modelMatrix); };
    env.videoReady = [this] { return videoReady.load(); };
    env.faults = std::move(faults);
    presenter_ = std::make_unique<CastViewPresenter>(std::move(env));

    auto worker = std::make_unique<VirtualCameraFrameWorker>();
    // A worker that fails to start is discarded and cameraWorker_ stays null. The view still works
    // then, which is why each later use checks the pointer.
    if (worker->start()) {
        cameraWorker_ = std::move(worker);
    } else {
        qWarning() << "Failed to start isolated virtual-camera frame worker";
    }
    if (MediaNotifier* notifier = MediaNotifier::instance()) {
        connect(notifier, &MediaNotifier::renderAppleVideoSig, this,
                &OzraScreenCastWidget::onAppleFrame);
    }
}

OzraScreenCastWidget::~OzraScreenCastWidget() {
    // The teardown order is explicit: first the worker, which is handed pool snapshots, then the
    // pool, then the presenter. The presenter's callbacks capture this widget, so it goes while
    // the members they read still exist.
    cameraWorker_.reset();
    snapshotPool_.clear();
    presenter_.reset();
}

void OzraScreenCastWidget::setCameraWorker(std::unique_ptr<VirtualCameraFrameWorker> worker) {
    cameraWorker_ = std::move(worker);
}

void OzraScreenCastWidget::setTickSource(std::function<std::uint64_t()> tickMs) {
    tickMs_ = std::move(tickMs);
}

void OzraScreenCastWidget::setTimerStarter(std::function<void(int, std::function<void()>)> s) {
    timerStarter_ = std::move(s);
}

void OzraScreenCastWidget::updateFullScreenState(bool tmpState) {
    fullScreen = tmpState;
}

void OzraScreenCastWidget::refreshLanguage(int) {
}

void OzraScreenCastWidget::applyDecoderGeometry(const SourceGeometry& g, bool isHorizontal,
                                                bool notifyWindow) {
    sourceWidth.store(g.sourceWidth);
    sourceHeight.store(g.sourceHeight);
    highWidth.store(g.highWidth);
    highHeight.store(g.highHeight);
    standardWidth.store(g.standardWidth);
    standardHeight.store(g.standardHeight);
    sourceCropLeft.store(g.sourceCropLeft);
    sourceCropTop.store(g.sourceCropTop);
    highCropLeft.store(g.highCropLeft);
    highCropTop.store(g.highCropTop);
    standardCropLeft.store(g.standardCropLeft);
    standardCropTop.store(g.standardCropTop);
    horizontal.store(isHorizontal);
    if (!notifyWindow) {
        return;
    }
    // Set after the geometry above, so the sizes of this call are already stored when frames start
    // to be accepted. It is set even if the source size is zero or there is no notifier; just the
    // window request and the label signal are skipped then.
    videoReady.store(true);
    if (MediaNotifier* notifier = MediaNotifier::instance();
        notifier != nullptr && g.sourceWidth > 0 && g.sourceHeight > 0) {
        requestWindowSizeForFrame(this, g.sourceWidth, g.sourceHeight);
        emit notifier->update169LabelSig();
    }
}

void OzraScreenCastWidget::applyAndroidUsbDecoderGeometry(int sw, int sh, int hw, int hh, int tw,
                                                          int th, int scl, int sct, int hcl,
                                                          int hct, int tcl, int tct,
                                                          bool isHorizontal, bool notifyWindow) {
    applyDecoderGeometry(SourceGeometry{sw, sh, hw, hh, tw, th, scl, sct, hcl, hct, tcl, tct},
                         isHorizontal, notifyWindow);
}

void OzraScreenCastWidget::requestWindowSize(int width, int height) {
    requestWindowSizeForFrame(this, width, height);
}

// The signal's arguments are ignored. The size is read from the exchange under the same lock as
// the buffer swap, so that size and bytes are taken together.
void OzraScreenCastWidget::onAppleFrame(int, int) {
    const bool local = receivers::currentCastSource.load() == receivers::CastSourceKind::LocalMedia;
    // Without ready video, the worker's frame and the pool's last snapshot are let go, so an old
    // picture is not kept for the camera. displayReady is still set, as it is after a normal swap.
    if (!videoReady.load()) {
        if (cameraWorker_) {
            cameraWorker_->clear();
        }
        snapshotPool_.dropLastSnapshot();
        FrameDataGuard guard;
        frameExchange().displayReady = true;
        return;
    }
    // Recovery from a failed present belongs to local media. Once another source delivers a frame,
    // the pending retries are dropped before the new upload.
    if (!local && presenter_->recovering()) {
        presenter_->clearRecoveryState();
    }
    SnapshotRef snapshot;
    int w = 0;
    int h = 0;
    {
        FrameDataGuard guard;
        Nv12FrameExchange& exchange = frameExchange();
        w = exchange.frameWidth;
        h = exchange.frameHeight;
        // Exchanges pointers, not bytes: the newest frame becomes the displayed one and the old
        // displayed buffer becomes the pending one. This happens even if the frame is rejected
        // below.
        std::swap(exchange.pendingBuffer, exchange.displayedBuffer);
        const std::uint8_t* source = exchange.displayedBuffer;
        // The 64-bit product keeps large sizes from overflowing int. NV12 needs a full luma plane
        // plus half as much chroma: 1920 x 1080 gives 2073600 + 1036800 = 3110400 bytes. A zero or
        // negative product gives n = 0, which is rejected.
        const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
        const std::size_t n = pixels > 0 ? static_cast<std::size_t>(pixels + pixels / 2) : 0;
        const bool sizeOk = local ? isSupportedLocalMediaFrameSize(w, h) : (w <= 4096 && h <= 4096);
        // Both sides must be even because NV12 chroma has half the resolution in each direction;
        // 1919 x 1080 is refused.
        const bool accepted =
            source != nullptr && n > 0 && w > 0 && h > 0 && w % 2 == 0 && h % 2 == 0 && sizeOk;
        if (accepted) {
            snapshot = snapshotPool_.acquireSnapshot(n);
            if (!snapshot && presenter_->holdsSnapshot()) {
                // The camera holds the other two: the drawn frame moves into
                // the presenter's own textures so its snapshot comes free.
                presenter_->releaseSnapshot();
                snapshot = snapshotPool_.acquireSnapshot(n);
            }
            if (snapshot) {
                // Copied while the lock is held, since the exchange's buffers can be swapped again
                // once it is released. Later steps use just the snapshot.
                std::memcpy(snapshot->bytes.data(), source, n);
                snapshot->width = w;
                snapshot->height = h;
                snapshot->sequence = snapshotSequence_++;
            }
        }
        exchange.displayReady = true;
    }
    // Either the frame was refused or no snapshot came free. The frame is skipped, and the
    // previous picture and last snapshot stay in place.
    if (!snapshot) {
        return;
    }
    ++framesTaken_;
    // From here the pool, the worker and the presenter may all refer to this one snapshot, so its
    // bytes must not be written any more.
    snapshotPool_.setLastSnapshot(snapshot);
    if (cameraWorker_) {
        if (virtualCameraEnabled.load()) {
            cameraWorker_->submit(snapshot, cameraOutputNv12First);
        } else {
            cameraWorker_->clear();
        }
    }
    // The order matters: the device must be ready before textures can be sized, and the textures
    // must fit w x h before the upload. If the device is not ready the upload is skipped, but the
    // repaint is still requested and paintEvent tries the device again.
    presenter_->ensureD3DResources();
    if (presenter_->ready()) {
        presenter_->ensureTextures(w, h);
        presenter_->uploadSnapshot(snapshot);
    }
    update();
}

void OzraScreenCastWidget::paintEvent(QPaintEvent*) {
    // Rendering depends on videoReady, but the drawing below does not, so the last presented
    // picture stays visible after video stops. Black is shown when there is none.
    if (videoReady.load()) {
        presenter_->ensureD3DResources();
        if (presenter_->ready()) {
            presenter_->renderFrame();
        }
    }
    QPainter painter(this);
    const std::vector<std::uint32_t>* pixels = presenter_->lastPresented();
    const int w = presenter_->presentedWidth();
    const int h = presenter_->presentedHeight();
    if (pixels == nullptr || w <= 0 || h <= 0 || pixels->size() < static_cast<std::size_t>(w) * h) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Drawn straight from the presented pixels, without a copy.
    const QImage image(reinterpret_cast<const uchar*>(pixels->data()), w, h, w * 4,
                       QImage::Format_RGB32);
    painter.drawImage(QPoint(0, 0), image);
    // A view grown since the last present: the rest stays black until the
    // next frame is drawn at the new size.
    if (w < width()) {
        painter.fillRect(w, 0, width() - w, height(), Qt::black);
    }
    if (h < height()) {
        // The width stops at the image's edge because the right strip already covers the full
        // height. An 800 x 600 image in a 1000 x 700 view gets a 200 x 700 strip on the right and
        // an 800 x 100 one below.
        painter.fillRect(0, h, std::min(w, width()), height() - h, Qt::black);
    }
}

void OzraScreenCastWidget::resizeEvent(QResizeEvent*) {
    presenter_->resizeSwapChain();
}

QImage OzraScreenCastWidget::presentedImage() const {
    const std::vector<std::uint32_t>* pixels = presenter_->lastPresented();
    const int w = presenter_->presentedWidth();
    const int h = presenter_->presentedHeight();
    if (pixels == nullptr || w <= 0 || h <= 0 || pixels->size() < static_cast<std::size_t>(w) * h) {
        return {};
    }
    QImage image(reinterpret_cast<const uchar*>(pixels->data()), w, h, w * 4, QImage::Format_RGB32);
    // The QImage above merely wraps the presenter's pixels. The deep copy lets the result outlive
    // the next present or a release.
    return image.copy();
}

void OzraScreenCastWidget::mousePressEvent(QMouseEvent* event) {
    if (fullScreen || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    // The edge is latched at the press, so the drag goes on when the mouse leaves the narrow
    // strip. Accepted presses do not reach the base class or the parent.
    switch (hitTestEdge(p.x(), p.y(), width(), height())) {
        case EdgeHit::Corner:
            resizingCorner_ = true;
            event->accept();
            return;
        case EdgeHit::Right:
            resizingRight_ = true;
            event->accept();
            return;
        case EdgeHit::Bottom:
            resizingBottom_ = true;
            event->accept();
            return;
        case EdgeHit::None:
            break;
    }
    QWidget::mousePressEvent(event);
}

void OzraScreenCastWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!fullScreen && event->button() == Qt::LeftButton) {
        resizingRight_ = false;
        resizingBottom_ = false;
        resizingCorner_ = false;
    }
    QWidget::mouseReleaseEvent(event);
}

void OzraScreenCastWidget::mouseMoveEvent(QMouseEvent* event) {
    if (fullScreen) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    EdgeDrag drag = EdgeDrag::None;
    if (resizingRight_) {
        drag = EdgeDrag::Right;
    } else if (resizingBottom_) {
        drag = EdgeDrag::Bottom;
    } else if (resizingCorner_) {
        drag = EdgeDrag::Corner;
    }
    if (drag != EdgeDrag::None) {
        EdgeResizeInput in;
        in.mouseX = p.x();
        in.mouseY = p.y();
        in.rotation = rotation;
        in.horizontal = horizontal.load();
        in.landscapeCrop = landscapeCrop16x9Enabled.load();
        in.portraitCrop = portraitCrop16x9Enabled.load();
        in.shortSide = frameShortSideCopy.load();
        in.longSide = frameLongSideCopy.load();
        // Empty while the frame's sides are still 0, in which case the drag sends no request.
        const auto size = edgeResizeRequest(drag, in);
        MediaNotifier* notifier = MediaNotifier::instance();
        if (size && notifier != nullptr) {
            emit notifier->changeWindowSizeSig(size->width, size->height, false);
        }
    } else {
        // Moves with no button held arrive here because the constructor turns mouse tracking on.
        // The None case must restore the arrow, or a resize cursor would stick after leaving the
        // edge.
        switch (hitTestEdge(p.x(), p.y(), width(), height())) {
            case EdgeHit::Right:
                setCursor(Qt::SizeHorCursor);
                break;
            case EdgeHit::Bottom:
                setCursor(Qt::SizeVerCursor);
                break;
            case EdgeHit::Corner:
                setCursor(Qt::SizeFDiagCursor);
                break;
            case EdgeHit::None:
                setCursor(Qt::ArrowCursor);
                break;
        }
    }
    QWidget::mouseMoveEvent(event);
}

void requestWindowSizeForFrame(OzraScreenCastWidget* widget, int width, int height) {
    if (widget == nullptr || width <= 0 || height <= 0) {
        return;
    }
    // Window and screen queries belong to the widget's thread, so a call from elsewhere posts
    // itself there and returns at once. The QPointer turns the posted call into nothing if the
    // widget is gone by then.
    if (QThread::currentThread() != widget->thread()) {
        QPointer<OzraScreenCastWidget> guarded(widget);
        QMetaObject::invokeMethod(
            widget,
            [guarded, width, height] {
                if (guarded) {
                    requestWindowSizeForFrame(guarded.data(), width, height);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    MediaNotifier* notifier = MediaNotifier::instance();
    if (notifier == nullptr) {
        return;
    }
    if (widget->fullScreen) {
        // Full screen sends a width of 0 and puts the orientation in the height: -1 for a frame at
        // least as wide as it is tall, square included, and -2 for a taller one.
        emit notifier->changeWindowSizeSig(0, width >= height ? -1 : -2, false);
        return;
    }
    // Tries the screen of the native window first, then the one under the window's centre, then
    // the primary one. The handle is null until the native window exists, and screenAt returns
    // null for a point outside the screens.
    QScreen* screen = nullptr;
    if (QWidget* top = widget->window(); top != nullptr) {
        if (QWindow* handle = top->windowHandle(); handle != nullptr) {
            screen = handle->screen();
        }
        if (screen == nullptr) {
            screen = QGuiApplication::screenAt(top->frameGeometry().center());
        }
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    // The available area leaves out space reserved by the system, such as a taskbar. If no size
    // results for the frame, no request is sent.
    const QRect available = screen->availableGeometry();
    const auto size = windowSizeForFrame(available.width(), available.height(), width, height);
    if (size) {
        emit notifier->changeWindowSizeSig(size->width, size->height, false);
    }
}

}  // namespace media
