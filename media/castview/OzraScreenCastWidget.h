#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <QMatrix4x4>
#include <QWidget>

#include "media/camera/SnapshotPool.h"
#include "media/frames/CastViewSink.h"
#include "platform/render/RenderDevice.h"

class QImage;

// The cast view: the widget in which the user sees the phone screen or a
// local media file.
//
// Data path: a producer publishes an NV12 frame in the frame exchange and
// signals (the media notifier's renderAppleVideoSig, or the Android USB view
// link); onAppleFrame() swaps the exchange's buffers under the frame-data
// lock, copies the frame once into a pooled snapshot, hands the snapshot to
// the camera worker while the camera is on, hands it to the presenter (which
// draws from the snapshot's bytes, without a second copy) and asks for a
// repaint. Drawing goes through CastViewPresenter
// (software renderer); paintEvent shows its last presented image.
//
// Threads: lives on the GUI thread; every member is used there, except
// `horizontal` and `videoReady` (written by local-media threads, atomics)
// and the geometry fields (atomics, read by the preview window). Decoders
// reach the view only through queued calls whose context is the view.
namespace media {

class CastViewPresenter;
class VirtualCameraFrameWorker;

class OzraScreenCastWidget : public QWidget, public CastViewSink {
    Q_OBJECT

public:
    // `faults` injects failures into the renderer (tests); `startWorker`
    // false leaves the view without camera output.
    explicit OzraScreenCastWidget(QWidget* parent = nullptr, platform::RenderFaultHook faults = {});
    ~OzraScreenCastWidget() override;

    // Public state that the preview window and the sources read or write.
    bool fullScreen = false;
    int rotation = 0;
    QMatrix4x4 modelMatrix;
    std::atomic<bool> horizontal{false};
    std::atomic<bool> videoReady{false};
    std::atomic<int> sourceWidth{0};
    std::atomic<int> sourceHeight{0};
    std::atomic<int> highWidth{0};
    std::atomic<int> highHeight{0};
    std::atomic<int> standardWidth{0};
    std::atomic<int> standardHeight{0};
    std::atomic<int> sourceCropLeft{0};
    std::atomic<int> highCropLeft{0};
    std::atomic<int> standardCropLeft{0};
    std::atomic<int> sourceCropTop{0};
    std::atomic<int> highCropTop{0};
    std::atomic<int> standardCropTop{0};

    // CastViewSink (GUI thread):
    void applyDecoderGeometry(const SourceGeometry& geometry, bool horizontal,
                              bool notifyWindow) override;
    void takePublishedFrame() override { onAppleFrame(0, 0); }
    void requestWindowSize(int width, int height) override;

    // The last presented image (null before the first present) for tests and
    // screenshots; its pixels are 0xFFRRGGBB.
    QImage presentedImage() const;
    CastViewPresenter& presenter() { return *presenter_; }
    VirtualCameraFrameWorker* cameraWorker() const { return cameraWorker_.get(); }
    // Frames taken over, and frames dropped because no snapshot was free.
    std::uint64_t framesTaken() const { return framesTaken_; }

    // Replaces the camera worker (tests give one with a fake camera); null
    // removes it.
    void setCameraWorker(std::unique_ptr<VirtualCameraFrameWorker> worker);
    // The clock used for the recovery schedule (milliseconds, monotonic).
    void setTickSource(std::function<std::uint64_t()> tickMs);
    // Replaces the single-shot timer of the recovery schedule.
    void setTimerStarter(std::function<void(int, std::function<void()>)> starter);

public slots:
    void updateFullScreenState(bool tmpState);
    void onAppleFrame(int tmpWidth, int tmpHeight);
    void applyAndroidUsbDecoderGeometry(int sourceWidth, int sourceHeight, int highWidth,
                                        int highHeight, int standardWidth, int standardHeight,
                                        int sourceCropLeft, int sourceCropTop, int highCropLeft,
                                        int highCropTop, int standardCropLeft, int standardCropTop,
                                        bool horizontal, bool notifyWindow);

private slots:
    void refreshLanguage(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<CastViewPresenter> presenter_;
    SnapshotPool snapshotPool_;
    std::unique_ptr<VirtualCameraFrameWorker> cameraWorker_;
    std::uint64_t snapshotSequence_ = 1;
    std::uint64_t framesTaken_ = 0;
    bool resizingRight_ = false;
    bool resizingBottom_ = false;
    bool resizingCorner_ = false;
    std::function<std::uint64_t()> tickMs_;
    std::function<void(int, std::function<void()>)> timerStarter_;
};

// Asks the preview window (through the media notifier) for a size that fits
// a w x h frame on the screen `widget` is on. From another thread the request
// is posted to the widget's thread; a widget gone by then is left alone.
void requestWindowSizeForFrame(OzraScreenCastWidget* widget, int width, int height);

}  // namespace media
