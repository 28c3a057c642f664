#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include <QMetaObject>
#include <QObject>

#include "media/frames/Nv12Publisher.h"
#include "media/frames/OutputGeometry.h"

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Per-session video decoding of a phone source.
//
// Data path: the session's decode thread (the packet transformer's loop, or
// the AirPlay receiver thread) sends packets to codecContext() and calls
// receiveFrames(), which moves every decoded frame into a one-slot hand-off;
// the render loop (its own thread) takes the newest frame, recomputes the
// output geometry on a size change, counts the frame, hands it to the
// live-stream source and publishes it as NV12 in the frame exchange. A newer
// frame always replaces one the render loop has not taken yet.
//
// The decoder never touches the cast view directly: geometry and frame
// notices reach it as queued calls whose context is the view (so a deleted
// view is never reached) and which do nothing once the session's alive flag
// is cleared (the view link; Android USB uses its own signals for frames,
// the other sources the media notifier).
//
// Threads: construct, open and set up on the receiver's thread before the
// threads start; runRenderLoop() on the render thread; receiveFrames(),
// resendParameterSets() on the decode thread; store*ParameterSet*() and the
// stop functions on the receiver's thread. Destroyed after the render thread
// ended. Lock order: frameMutex_ before viewMutex_ (the render loop's wait
// checks the link); viewMutex_ before the frame-data lock.
// parameterSetMutex_ is never held together with another lock.
namespace media {

class CastViewSink;

class OzraVideoDecoder : public QObject {
    Q_OBJECT

public:
    enum class ParameterSet { Sps = 1, Pps };

    OzraVideoDecoder();
    ~OzraVideoDecoder() override;

    // Finds the decoder for `codecId` (an AVCodecID) and allocates the
    // context, frames and hand-off. The caller opens the context (openCodec).
    bool openDecoder(int codecId);
    bool openH264Decoder();
    // avcodec_open2 on the prepared context; false when it fails.
    bool openCodec();
    AVCodecContext* codecContext() const { return codecContext_; }
    // The decode loop's preconditions: codec context and hand-off exist.
    bool hasHandOff() const;

    void enableAndroidUsbMode();
    void enableAppleCableMode();
    void enableAndroidUsbParameterSets();

    // Replaces one Android USB parameter set (with its start code).
    void storeAndroidUsbParameterSet(ParameterSet which, std::vector<std::uint8_t> bytes);
    bool storeAndroidWifiParameterSets(std::span<const std::uint8_t> sps,
                                       std::span<const std::uint8_t> pps);
    bool storeAppleCableParameterSets(std::span<const std::uint8_t> sps,
                                      std::span<const std::uint8_t> pps);

    // Decode thread: marks the parameter sets for resending after a flush
    // (the decoder's own flag with an Android USB link, else the process
    // flag), and sends them when a resend is marked.
    void markParameterSetResend();
    void resendParameterSets();
    // Decode thread: moves every available decoded frame into the hand-off.
    int receiveFrames();
    // The AirPlay receiver hands a frame it decoded itself (same contract as
    // receiveFrames). Takes the frame's references; `frame` is left empty.
    void handOverFrame(AVFrame* frame);

    void stopAndroidUsbRender();
    void stopAppleCableRender();

    // View link (every source). createAndroidUsbViewLink() starts a new
    // session flag; attachAndroidUsbView() routes geometry and frame notices
    // to `view` through the decoder's own signals; setCastView() routes the
    // geometry of the other sources to `view` (frames go through the media
    // notifier). `context` is the view as a QObject; may be null.
    bool createAndroidUsbViewLink();
    void attachAndroidUsbView(QObject* context, CastViewSink* view);
    void setCastView(QObject* context, CastViewSink* view);
    void detachAndroidUsbView();
    bool hasAndroidUsbViewLink() const;
    bool isAndroidUsbViewAlive() const;
    bool hasAndroidUsbResources() const;
    void requestAndroidUsbParameterSetResend();
    void requestDefaultResolution();
    void emitAndroidUsbGeometry(bool notify);

    // Geometry set by the receivers' own geometry code at session start.
    void setGeometry(const SourceGeometry& geometry);
    SourceGeometry geometry() const;

    // Frames the render loop dropped because their size is unsupported.
    std::uint64_t droppedOversizeFrames() const { return droppedOversizeFrames_.load(); }
    std::uint64_t renderedFrames() const { return renderedFrames_.load(); }

public slots:
    void runRenderLoop();

signals:
    void finishPktToFrmSig();
    void androidUsbFrameReady(int width, int height);
    void androidUsbInitialWindowSizeRequested(int width, int height);
    void androidUsbDefaultResolutionRequested();
    void androidUsbGeometryChanged(int sourceWidth, int sourceHeight, int highWidth, int highHeight,
                                   int standardWidth, int standardHeight, int sourceCropLeft,
                                   int sourceCropTop, int highCropLeft, int highCropTop,
                                   int standardCropLeft, int standardCropTop, bool horizontal,
                                   bool notifyWindow);
    // Geometry for the cast view of the other sources (always notifies).
    void castViewGeometryChanged(int sourceWidth, int sourceHeight, int highWidth, int highHeight,
                                 int standardWidth, int standardHeight, int sourceCropLeft,
                                 int sourceCropTop, int highCropLeft, int highCropTop,
                                 int standardCropLeft, int standardCropTop, bool horizontal,
                                 bool notifyWindow);

private:
    bool stopWatched() const;
    bool renderStopRequested() const;
    void updateOutputGeometry(int width, int height, bool notify);
    void publishNv12Frame();
    bool toI420(I420Picture& picture);
    void sendParameterSet(std::span<const std::uint8_t> bytes);
    void disconnectLink();
    void connectLink(QObject* context, CastViewSink* view, bool androidUsb);
    void freeResources();

    // Immutable after openDecoder() (set before the threads start).
    const AVCodec* codec_ = nullptr;
    AVCodecContext* codecContext_ = nullptr;
    AVPacket* scratchPacket_ = nullptr;  // decode thread only
    AVFrame* scratchFrame_ = nullptr;    // decode thread only

    // Guarded by frameMutex_:
    std::mutex frameMutex_;
    std::condition_variable frameCond_;
    AVFrame* decodeFrame_ = nullptr;
    std::atomic<bool> frameReady_{false};

    // Render thread only:
    AVFrame* renderFrame_ = nullptr;
    AVFrame* convertFrame_ = nullptr;  // I420 copy of frames in other formats
    SwsContext* swsContext_ = nullptr;
    bool geometryResetPending_ = true;
    int lastFrameWidth_ = 0;
    int lastFrameHeight_ = 0;
    Nv12Publisher publisher_;
    bool sizeWarned_ = false;

    // Parameter sets (each with its start code). One store is in use per
    // decoder; every read and write of the bytes is under parameterSetMutex_.
    mutable std::mutex parameterSetMutex_;
    std::vector<std::uint8_t> spsData_;
    std::vector<std::uint8_t> ppsData_;
    bool androidUsbParameterSetsEnabled_ = false;
    bool appleCableParameterSetsEnabled_ = false;
    bool androidWifiParameterSetsEnabled_ = false;
    std::atomic<bool> androidUsbResendPending_{true};

    // Stop selection; set before the threads start, requested from any thread.
    std::atomic<bool> androidUsbStopSelected_{false};
    std::atomic<bool> androidUsbStopRequested_{false};
    std::atomic<bool> appleCableStopSelected_{false};
    std::atomic<bool> appleCableStopRequested_{false};

    // View link. viewMutex_ guards the alive flag's clearing, the geometry,
    // the publish step and the frame count.
    mutable std::mutex viewMutex_;
    std::shared_ptr<std::atomic<bool>> viewAlive_;  // null: no link
    std::atomic<bool> linkExists_{false};
    std::atomic<bool> androidUsbViewAttached_{false};
    std::atomic<bool> castViewAttached_{false};
    std::atomic<bool> frameReadyConnected_{false};
    SourceGeometry geometry_;                           // guarded by viewMutex_
    std::vector<QMetaObject::Connection> connections_;  // receiver thread only

    std::atomic<std::uint64_t> droppedOversizeFrames_{0};
    std::atomic<std::uint64_t> renderedFrames_{0};
};

}  // namespace media
