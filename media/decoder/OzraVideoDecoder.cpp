/*
 * Decodes a phone's video stream and passes the pictures to the cast view, the live-stream sinks
 * and the frame exchange. The decoding side calls receiveFrames(), which leaves the newest picture
 * in a one-frame slot; runRenderLoop() takes it from there, updates the geometry when the size
 * changes, converts to NV12 and signals the view. A shared alive flag, guarded by viewMutex_, cuts
 * a USB view off from the session. The wait in the render loop takes viewMutex_ while holding
 * frameMutex_, and publishing takes the frame-data lock inside viewMutex_, so locks must be nested
 * in that order. openDecoder() comes before openCodec(), and both before any decoding or
 * rendering.
 */
#include "media/decoder/OzraVideoDecoder.h"

#include <QDebug>

#include "media/camera/CameraLibrary.h"
#include "media/decoder/DecoderThreads.h"
#include "media/frames/CastViewSink.h"
#include "media/frames/FrameExchange.h"
#include "media/session/LiveStreamFrameSinks.h"
#include "media/session/MediaNotifier.h"
#include "media/session/SessionFlags.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <limits>

namespace media {

using receivers::CastSourceKind;

namespace {

// Upper bound on how long the render loop sleeps without looking at the stop conditions.
// castStopRequested is a plain flag whose setter need not wake the condition variable, so such a
// stop is noticed after at most about 100 ms.
constexpr auto kFrameWait = std::chrono::milliseconds(100);

// Puts the exchange's ready flag back when a frame was published but no notice could be sent. No
// view will take that frame and release the producer, so without this later frames would go
// unannounced as well.
void restoreDisplayReady() {
    FrameDataGuard guard;
    frameExchange().displayReady = true;
}

}  // namespace

OzraVideoDecoder::OzraVideoDecoder() = default;

// The order matters: the alive flag is cleared first so that queued view calls do nothing, and the
// publisher's buffers leave the exchange while publisher_ still exists to recognise them.
// freeResources() takes no lock for the frames or the codec context, so decoding and rendering
// must have ended before destruction.
OzraVideoDecoder::~OzraVideoDecoder() {
    detachAndroidUsbView();
    disconnectLink();
    removeBuffersFromExchange([this](const std::uint8_t* p) { return publisher_.ownsBuffer(p); });
    freeResources();
}

// May run twice, as after a failed openDecoder() followed by the destructor: the FFmpeg free
// functions that take a pointer's address also null it and accept null. sws_freeContext() takes
// the pointer by value, so that one is nulled by hand. codec_ points to FFmpeg's static descriptor
// and is not freed.
void OzraVideoDecoder::freeResources() {
    av_frame_free(&decodeFrame_);
    av_frame_free(&renderFrame_);
    av_frame_free(&convertFrame_);
    av_frame_free(&scratchFrame_);
    av_packet_free(&scratchPacket_);
    sws_freeContext(swsContext_);
    swsContext_ = nullptr;
    avcodec_free_context(&codecContext_);
    codec_ = nullptr;
    std::lock_guard<std::mutex> lock(parameterSetMutex_);
    spsData_.clear();
    ppsData_.clear();
}

// Allocates and configures but does not open the codec; openCodec() does that, since the thread
// settings and flags must be in place before avcodec_open2().
bool OzraVideoDecoder::openDecoder(int codecId) {
    const auto id = static_cast<AVCodecID>(codecId);
    codec_ = avcodec_find_decoder(id);
    if (codec_ == nullptr) {
        qCritical() << "Video decoder is unavailable:" << avcodec_get_name(id);
        return false;
    }
    codecContext_ = avcodec_alloc_context3(codec_);
    if (codecContext_ == nullptr) {
        qCritical() << "Failed to allocate video decoder context:" << avcodec_get_name(id);
        codec_ = nullptr;
        return false;
    }
    codecContext_->pix_fmt = AV_PIX_FMT_YUV420P;
    codecContext_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    applyDecoderThreads(codecContext_);

    decodeFrame_ = av_frame_alloc();
    renderFrame_ = av_frame_alloc();
    scratchPacket_ = av_packet_alloc();
    scratchFrame_ = av_frame_alloc();
    if (decodeFrame_ != nullptr && renderFrame_ != nullptr && scratchPacket_ != nullptr &&
        scratchFrame_ != nullptr) {
        // The exchange is reset once every allocation has succeeded, so a failed open leaves the
        // exchange as it was.
        resetFrameExchangeForSession();
        return true;
    }
    qCritical() << "Failed to allocate Android USB video decoder resources"
                << "decodeFrame=" << static_cast<void*>(decodeFrame_)
                << "renderFrame=" << static_cast<void*>(renderFrame_)
                << "scratchPacket=" << static_cast<void*>(scratchPacket_)
                << "scratchFrame=" << static_cast<void*>(scratchFrame_);
    freeResources();
    return false;
}

bool OzraVideoDecoder::openH264Decoder() {
    return openDecoder(AV_CODEC_ID_H264);
}

bool OzraVideoDecoder::openCodec() {
    if (codecContext_ == nullptr || codec_ == nullptr) {
        return false;
    }
    const int result = avcodec_open2(codecContext_, codec_, nullptr);
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof(text));
        qWarning() << "[media/decoder] open failed:" << text;
        return false;
    }
    return true;
}

bool OzraVideoDecoder::hasHandOff() const {
    return codecContext_ != nullptr && decodeFrame_ != nullptr && renderFrame_ != nullptr;
}

void OzraVideoDecoder::enableAndroidUsbMode() {
    // The old stop request is cleared before this mode is selected; in the other order
    // renderStopRequested() could read a leftover true and end the new session at once.
    androidUsbStopRequested_.store(false);
    androidUsbStopSelected_.store(true);
}

void OzraVideoDecoder::enableAppleCableMode() {
    appleCableStopRequested_.store(false);
    appleCableStopSelected_.store(true);
}

void OzraVideoDecoder::enableAndroidUsbParameterSets() {
    std::lock_guard<std::mutex> lock(parameterSetMutex_);
    androidUsbParameterSetsEnabled_ = true;
}

void OzraVideoDecoder::storeAndroidUsbParameterSet(ParameterSet which,
                                                   std::vector<std::uint8_t> bytes) {
    // Receives the replaced bytes, so that their memory is freed after the lock is released.
    std::vector<std::uint8_t> old;
    {
        std::lock_guard<std::mutex> lock(parameterSetMutex_);
        auto& target = which == ParameterSet::Sps ? spsData_ : ppsData_;
        old.swap(target);
        target = std::move(bytes);
    }
    // With a USB link, new sets must reach the decoder again, so a resend is scheduled. The flag
    // is raised after the bytes are stored, so the resend it triggers copies the new set.
    if (linkExists_.load()) {
        androidUsbResendPending_.store(true);
    }
}

namespace {
// The upper limit matches the int that holds a packet's size: sendParameterSet() casts to int, and
// a larger set would turn into a wrong or negative length.
bool validParameterSetSize(std::span<const std::uint8_t> bytes) {
    return !bytes.empty() &&
           bytes.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
}
}  // namespace

// Both sets are checked before either is stored, so a rejected call leaves the earlier pair
// intact. The copies are made before locking, and the swapped-out bytes are freed after the lock
// is released, because locals are destroyed in reverse order.
bool OzraVideoDecoder::storeAndroidWifiParameterSets(std::span<const std::uint8_t> sps,
                                                     std::span<const std::uint8_t> pps) {
    if (!validParameterSetSize(sps) || !validParameterSetSize(pps)) {
        return false;
    }
    std::vector<std::uint8_t> newSps(sps.begin(), sps.end());
    std::vector<std::uint8_t> newPps(pps.begin(), pps.end());
    std::lock_guard<std::mutex> lock(parameterSetMutex_);
    spsData_.swap(newSps);
    ppsData_.swap(newPps);
    androidWifiParameterSetsEnabled_ = true;
    return true;
}

bool OzraVideoDecoder::storeAppleCableParameterSets(std::span<const std::uint8_t> sps,
                                                    std::span<const std::uint8_t> pps) {
    if (!validParameterSetSize(sps) || !validParameterSetSize(pps)) {
        return false;
    }
    std::vector<std::uint8_t> newSps(sps.begin(), sps.end());
    std::vector<std::uint8_t> newPps(pps.begin(), pps.end());
    std::lock_guard<std::mutex> lock(parameterSetMutex_);
    spsData_.swap(newSps);
    ppsData_.swap(newPps);
    appleCableParameterSetsEnabled_ = true;
    return true;
}

// Uses the flag that resendParameterSets() reads for the current kind of session: the decoder's
// own flag when a USB link exists, otherwise the shared one.
void OzraVideoDecoder::markParameterSetResend() {
    if (linkExists_.load()) {
        androidUsbResendPending_.store(true);
    } else {
        parameterSetResendPending.store(true);
    }
}

void OzraVideoDecoder::sendParameterSet(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return;
    }
    // The scratch packet borrows the bytes (no buffer reference), so
    // av_packet_unref only resets its fields.
    scratchPacket_->data = const_cast<std::uint8_t*>(bytes.data());
    scratchPacket_->size = static_cast<int>(bytes.size());
    avcodec_send_packet(codecContext_, scratchPacket_);
    // Draining frees the decoder's output queue so that it can accept the next packet. Pictures
    // that come out here are discarded and never reach the hand-over slot.
    while (avcodec_receive_frame(codecContext_, scratchFrame_) == 0) {
        av_frame_unref(scratchFrame_);
    }
    av_packet_unref(scratchPacket_);
}

// Sends SPS before PPS, since a PPS refers to an SPS. The sets are copied under parameterSetMutex_
// and sent without it, so a receiver storing new sets does not wait for the decoder.
void OzraVideoDecoder::resendParameterSets() {
    if (codecContext_ == nullptr || scratchPacket_ == nullptr || scratchFrame_ == nullptr) {
        return;
    }
    std::vector<std::uint8_t> sps;
    std::vector<std::uint8_t> pps;
    if (linkExists_.load()) {
        // The exchange claims the request, so one request leads to one resend, and a request that
        // arrives during sending stays pending for the next call.
        if (!isAndroidUsbViewAlive() || !androidUsbResendPending_.exchange(false)) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(parameterSetMutex_);
            if (!androidUsbParameterSetsEnabled_) {
                // The claimed request is put back because no sets may be used yet; otherwise it
                // would be lost before enableAndroidUsbParameterSets() is called.
                androidUsbResendPending_.store(true);
                return;
            }
            sps = spsData_;
            pps = ppsData_;
        }
        // The view is checked again before each set, as it may be detached between the two sends.
        if (isAndroidUsbViewAlive()) {
            sendParameterSet(sps);
        }
        if (isAndroidUsbViewAlive()) {
            sendParameterSet(pps);
        }
        return;
    }
    if (!parameterSetScratchOpen() || !parameterSetResendPending.load()) {
        return;
    }
    {
        // Copied under the store's lock: a receiver may swap and free the sets
        // at any moment.
        std::lock_guard<std::mutex> lock(parameterSetMutex_);
        sps = spsData_;
        pps = ppsData_;
    }
    sendParameterSet(sps);
    sendParameterSet(pps);
    parameterSetResendPending.store(false);
}

// The slot holds one picture and the newest wins: if three arrive while the renderer is busy, the
// first two are dropped and the third is drawn. This keeps delay from building up. The frame's
// references move into the slot, leaving the caller an empty AVFrame that it still has to free.
void OzraVideoDecoder::handOverFrame(AVFrame* frame) {
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        av_frame_unref(decodeFrame_);
        av_frame_move_ref(decodeFrame_, frame);
        frameReady_.exchange(true);
    }
    frameCond_.notify_one();
}

int OzraVideoDecoder::receiveFrames() {
    if (codecContext_ == nullptr || decodeFrame_ == nullptr) {
        return 0;
    }
    int count = 0;
    for (;;) {
        AVFrame* frame = av_frame_alloc();
        if (frame == nullptr) {
            return count;
        }
        // Any non-zero result ends the loop: the decoder needs more input, has been drained or
        // reports an error. The caller sees just the number of pictures handed over so far.
        if (avcodec_receive_frame(codecContext_, frame) != 0) {
            av_frame_free(&frame);
            return count;
        }
        handOverFrame(frame);
        // Frees the empty shell; the picture data moved into the slot in handOverFrame().
        av_frame_free(&frame);
        ++count;
    }
}

// A detached USB view stops the loop whatever the mode. After that the first selected mode decides
// alone, so with USB mode selected neither the cable flag nor castStopRequested is consulted. It
// may take viewMutex_, so callers must not hold that lock.
bool OzraVideoDecoder::renderStopRequested() const {
    if (!isAndroidUsbViewAlive()) {
        return true;
    }
    if (androidUsbStopSelected_.load()) {
        return androidUsbStopRequested_.load();
    }
    if (appleCableStopSelected_.load()) {
        return appleCableStopRequested_.load();
    }
    return receivers::castStopRequested.load();
}

void OzraVideoDecoder::stopAndroidUsbRender() {
    detachAndroidUsbView();
    // The flag is set before frameMutex_ is briefly taken and released. The render loop is then
    // either before its check, and sees the flag, or already waiting, and gets the notification;
    // without that lock the wake-up could fall between check and wait and be missed until the
    // timeout.
    androidUsbStopRequested_.store(true);
    { std::lock_guard<std::mutex> lock(frameMutex_); }
    frameCond_.notify_all();
}

void OzraVideoDecoder::stopAppleCableRender() {
    appleCableStopRequested_.store(true);
    { std::lock_guard<std::mutex> lock(frameMutex_); }
    frameCond_.notify_all();
}

bool OzraVideoDecoder::createAndroidUsbViewLink() {
    // Each link gets a new flag instead of setting the old one back to true: calls still queued
    // from an earlier link hold the old flag, and stay dead.
    auto flag = std::make_shared<std::atomic<bool>>(true);
    {
        std::lock_guard<std::mutex> lock(viewMutex_);
        viewAlive_ = std::move(flag);
    }
    // Set after viewAlive_, so a thread that sees the link also finds a flag; in the other order
    // isAndroidUsbViewAlive() could report a dead view and end the render loop.
    linkExists_.store(true);
    androidUsbResendPending_.store(true);
    return true;
}

// Disconnecting does not remove queued calls that Qt has already posted. Those are stopped by the
// alive flag that the lambdas captured.
void OzraVideoDecoder::disconnectLink() {
    frameReadyConnected_.store(false);
    for (auto& connection : connections_) {
        QObject::disconnect(connection);
    }
    connections_.clear();
}

// The queued lambdas run on the thread of their context object, so the view is touched there and
// not on the render thread. Each holds a share of the alive flag, which therefore outlives this
// decoder if calls are still queued.
void OzraVideoDecoder::connectLink(QObject* context, CastViewSink* view, bool androidUsb) {
    std::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(viewMutex_);
        if (!viewAlive_) {
            viewAlive_ = std::make_shared<std::atomic<bool>>(true);
        }
        alive = viewAlive_;
    }
    // The twelve numbers are all int, so the compiler will not catch a swapped pair. Their order
    // here must match both geometry signals and the SourceGeometry initialiser: sizes for source,
    // high and standard, then left and top crops in the same sequence.
    auto applyGeometry = [alive, view](int sw, int sh, int hw, int hh, int tw, int th, int scl,
                                       int sct, int hcl, int hct, int tcl, int tct, bool horizontal,
                                       bool notify) {
        if (!alive->load()) {
            return;
        }
        view->applyDecoderGeometry(
            SourceGeometry{sw, sh, hw, hh, tw, th, scl, sct, hcl, hct, tcl, tct}, horizontal,
            notify);
    };
    if (!androidUsb) {
        connections_.push_back(connect(this, &OzraVideoDecoder::castViewGeometryChanged, context,
                                       applyGeometry, Qt::QueuedConnection));
        return;
    }
    connections_.push_back(connect(this, &OzraVideoDecoder::androidUsbGeometryChanged, context,
                                   applyGeometry, Qt::QueuedConnection));
    connections_.push_back(connect(
        this, &OzraVideoDecoder::androidUsbFrameReady, context,
        [alive, view](int, int) {
            if (alive->load()) {
                view->takePublishedFrame();
            }
        },
        Qt::QueuedConnection));
    // Set after the frame signal is connected; until then publishNv12Frame() restores the ready
    // flag itself instead of emitting to nobody.
    frameReadyConnected_.store(true);
    connections_.push_back(connect(
        this, &OzraVideoDecoder::androidUsbInitialWindowSizeRequested, context,
        [alive, view](int w, int h) {
            if (alive->load()) {
                view->requestWindowSize(w, h);
            }
        },
        Qt::QueuedConnection));
    // This connection runs in the notifier's context, not the view's. It is made only if a
    // notifier is installed at this moment; one installed later does not receive the request.
    if (MediaNotifier* notifier = MediaNotifier::instance()) {
        connections_.push_back(connect(
            this, &OzraVideoDecoder::androidUsbDefaultResolutionRequested, notifier,
            [alive, notifier] {
                if (alive->load()) {
                    emit notifier->onDefaultUltrRes();
                }
            },
            Qt::QueuedConnection));
    }
}

// createAndroidUsbViewLink() must come first, or nothing is connected. The attached flag is set
// even then, so frames take the USB route and find no connection, and the ready flag is restored.
void OzraVideoDecoder::attachAndroidUsbView(QObject* context, CastViewSink* view) {
    androidUsbViewAttached_.store(true);
    castViewAttached_.store(false);
    disconnectLink();
    if (context != nullptr && view != nullptr && linkExists_.load()) {
        connectLink(context, view, true);
    }
}

void OzraVideoDecoder::setCastView(QObject* context, CastViewSink* view) {
    disconnectLink();
    castViewAttached_.store(false);
    if (context != nullptr && view != nullptr) {
        connectLink(context, view, false);
        // Set last, so updateOutputGeometry() does not emit for this view before its connection
        // exists.
        castViewAttached_.store(true);
    }
}

// Waits for a geometry update or publish that holds viewMutex_. With a link, once this returns, no
// further frame or geometry of the session goes out to the exchange or the process-wide state.
void OzraVideoDecoder::detachAndroidUsbView() {
    std::lock_guard<std::mutex> lock(viewMutex_);
    if (viewAlive_) {
        viewAlive_->store(false);
    }
}

bool OzraVideoDecoder::hasAndroidUsbViewLink() const {
    return linkExists_.load();
}

// Sessions without a link count as alive, so the shared code paths need no special case for them.
// It locks viewMutex_, which is not recursive: code already holding it must test viewAlive_
// directly, as updateOutputGeometry() and publishNv12Frame() do.
bool OzraVideoDecoder::isAndroidUsbViewAlive() const {
    if (!linkExists_.load()) {
        return true;
    }
    std::shared_ptr<std::atomic<bool>> alive;
    {
        std::lock_guard<std::mutex> lock(viewMutex_);
        alive = viewAlive_;
    }
    return alive && alive->load();
}

bool OzraVideoDecoder::hasAndroidUsbResources() const {
    return !linkExists_.load() || (scratchPacket_ != nullptr && scratchFrame_ != nullptr);
}

void OzraVideoDecoder::requestAndroidUsbParameterSetResend() {
    if (linkExists_.load()) {
        androidUsbResendPending_.store(true);
    }
}

void OzraVideoDecoder::requestDefaultResolution() {
    if (isAndroidUsbViewAlive()) {
        emit androidUsbDefaultResolutionRequested();
    }
}

void OzraVideoDecoder::setGeometry(const SourceGeometry& geometry) {
    std::lock_guard<std::mutex> lock(viewMutex_);
    geometry_ = geometry;
}

SourceGeometry OzraVideoDecoder::geometry() const {
    std::lock_guard<std::mutex> lock(viewMutex_);
    return geometry_;
}

// Sends the stored geometry again without recomputing it. A square source counts as not
// horizontal, since 1080 < 1080 is false; updateOutputGeometry() decides this the same way.
void OzraVideoDecoder::emitAndroidUsbGeometry(bool notify) {
    if (!androidUsbViewAttached_.load() || !isAndroidUsbViewAlive()) {
        return;
    }
    const SourceGeometry g = geometry();
    emit androidUsbGeometryChanged(
        g.sourceWidth, g.sourceHeight, g.highWidth, g.highHeight, g.standardWidth, g.standardHeight,
        g.sourceCropLeft, g.sourceCropTop, g.highCropLeft, g.highCropTop, g.standardCropLeft,
        g.standardCropTop, g.sourceHeight < g.sourceWidth, notify);
}

void OzraVideoDecoder::updateOutputGeometry(int width, int height, bool notify) {
    SourceGeometry g;
    {
        // Held for the whole update, so that once the link is detached no
        // further geometry of the session is applied.
        std::lock_guard<std::mutex> lock(viewMutex_);
        if (linkExists_.load() && !(viewAlive_ && viewAlive_->load())) {
            return;
        }
        const auto computed = computeSourceGeometry(width, height);
        // A size that yields no geometry leaves the previous one in force, and nothing is emitted.
        if (!computed) {
            return;
        }
        applyProcessGeometry(*computed);
        geometry_ = computed->tiers;
        g = geometry_;
    }
    const bool horizontal = g.sourceWidth > g.sourceHeight;
    // Emitted after the lock is released, because isAndroidUsbViewAlive() takes viewMutex_ again.
    // An attached USB view has priority over a cast view.
    if (androidUsbViewAttached_.load()) {
        if (isAndroidUsbViewAlive()) {
            emit androidUsbGeometryChanged(
                g.sourceWidth, g.sourceHeight, g.highWidth, g.highHeight, g.standardWidth,
                g.standardHeight, g.sourceCropLeft, g.sourceCropTop, g.highCropLeft, g.highCropTop,
                g.standardCropLeft, g.standardCropTop, horizontal, notify);
        }
    } else if (castViewAttached_.load()) {
        emit castViewGeometryChanged(g.sourceWidth, g.sourceHeight, g.highWidth, g.highHeight,
                                     g.standardWidth, g.standardHeight, g.sourceCropLeft,
                                     g.sourceCropTop, g.highCropLeft, g.highCropTop,
                                     g.standardCropLeft, g.standardCropTop, horizontal, notify);
    }
}

// Fills the picture with borrowed plane pointers into renderFrame_ or convertFrame_, so it is
// valid until either frame is reused. Both accepted formats have the same three-plane 4:2:0 layout
// and pass through without a copy.
bool OzraVideoDecoder::toI420(I420Picture& picture) {
    const AVFrame* source = renderFrame_;
    const auto format = static_cast<AVPixelFormat>(source->format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) {
        // Other decoder outputs (10-bit, 4:2:2, ...) are converted once here.
        swsContext_ = sws_getCachedContext(swsContext_, source->width, source->height, format,
                                           source->width, source->height, AV_PIX_FMT_YUV420P,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (swsContext_ == nullptr) {
            return false;
        }
        if (convertFrame_ == nullptr) {
            convertFrame_ = av_frame_alloc();
            if (convertFrame_ == nullptr) {
                return false;
            }
        }
        // The buffer is reused while the size stays the same. The null test also covers an earlier
        // failed allocation, which left the new size set but no data; without it the next frame
        // would be scaled into null planes.
        if (convertFrame_->width != source->width || convertFrame_->height != source->height ||
            convertFrame_->data[0] == nullptr) {
            av_frame_unref(convertFrame_);
            // av_frame_get_buffer() reads format, width and height to size the planes, and the
            // unref above has reset them, so they are set first.
            convertFrame_->format = AV_PIX_FMT_YUV420P;
            convertFrame_->width = source->width;
            convertFrame_->height = source->height;
            if (av_frame_get_buffer(convertFrame_, 0) < 0) {
                return false;
            }
        }
        if (sws_scale(swsContext_, source->data, source->linesize, 0, source->height,
                      convertFrame_->data, convertFrame_->linesize) <= 0) {
            return false;
        }
        source = convertFrame_;
    }
    for (int i = 0; i < 3; ++i) {
        picture.planes[i] = source->data[i];
        picture.strides[i] = source->linesize[i];
    }
    picture.width = source->width;
    picture.height = source->height;
    return picture.planes[0] != nullptr && picture.planes[1] != nullptr &&
           picture.planes[2] != nullptr;
}

void OzraVideoDecoder::publishNv12Frame() {
    if (!isAndroidUsbViewAlive()) {
        return;
    }
    I420Picture picture;
    if (!toI420(picture)) {
        return;
    }
    PublishTarget target;
    target.outputWidth = outputGeometry[kOutputWidth].load();
    target.outputHeight = outputGeometry[kOutputHeight].load();
    target.sourceIs16x9 = sourceIs16x9.load();
    target.landscapeCrop = landscapeCrop16x9Enabled.load();
    target.portraitCrop = portraitCrop16x9Enabled.load();
    // The costly conversion runs without any lock; just the handing over of the finished buffer is
    // locked below.
    const auto out = publisher_.convert(picture, target);
    if (!out) {
        return;
    }
    bool wasReady = false;
    {
        // Locked just for linked sessions, and then held through the publish, so
        // detachAndroidUsbView() cannot complete between the alive check and the publish.
        std::unique_lock<std::mutex> viewLock(viewMutex_, std::defer_lock);
        if (linkExists_.load()) {
            viewLock.lock();
            if (!(viewAlive_ && viewAlive_->load())) {
                return;
            }
        }
        FrameDataGuard guard;
        wasReady = publishLocked(out->data, out->width, out->height);
    }
    // A false result sends no notice. A true result must lead either to a signal or to
    // restoreDisplayReady(), or the producer stays blocked.
    if (!wasReady) {
        return;
    }
    // Signals go out after the locks are released; a notice that arrives
    // after the session ended finds the alive flag cleared and does nothing.
    if (androidUsbViewAttached_.load()) {
        if (frameReadyConnected_.load() && isAndroidUsbViewAlive()) {
            emit androidUsbFrameReady(out->width, out->height);
        } else {
            restoreDisplayReady();
        }
        return;
    }
    if (MediaNotifier* notifier = MediaNotifier::instance()) {
        emit notifier->renderAppleVideoSig(out->width, out->height);
    } else {
        restoreDisplayReady();
    }
}

void OzraVideoDecoder::runRenderLoop() {
    if (decodeFrame_ == nullptr || renderFrame_ == nullptr) {
        qCritical() << "Android USB render decoder is not initialized";
        emit finishPktToFrmSig();
        return;
    }
    while (!renderStopRequested()) {
        {
            std::unique_lock<std::mutex> lock(frameMutex_);
            // The predicate runs with frameMutex_ held and may take viewMutex_, so no code may
            // take frameMutex_ while holding viewMutex_.
            frameCond_.wait_for(lock, kFrameWait,
                                [this] { return frameReady_.load() || renderStopRequested(); });
            if (renderStopRequested()) {
                break;
            }
            if (!frameReady_.load()) {
                continue;
            }
            // av_frame_move_ref() expects an empty target, so the previous picture is released
            // first. After the move the slot is empty and the decoder can refill it while this
            // thread works on renderFrame_ without the lock.
            av_frame_unref(renderFrame_);
            av_frame_move_ref(renderFrame_, decodeFrame_);
            frameReady_.exchange(false);
        }
        const int width = renderFrame_->width;
        const int height = renderFrame_->height;
        if (renderFrame_->data[0] == nullptr || width <= 0 || height <= 0) {
            continue;
        }
        // Checked before the geometry step, so a dropped frame changes neither the geometry nor
        // the remembered size.
        if (evenSize(width) > 4096 || evenSize(height) > 4096 || evenSize(width) == 0 ||
            evenSize(height) == 0) {
            const auto dropped = droppedOversizeFrames_.fetch_add(1) + 1;
            // After the first warning, one is logged when the count is a power of two, so a long
            // run of bad frames does not flood the log: at 8 dropped, 8 & 7 is 0 and it logs; at
            // 6, 6 & 5 is 4 and it stays silent.
            if (!sizeWarned_ || (dropped & (dropped - 1)) == 0) {
                qWarning().nospace() << "[media/decoder] frame " << width << "x" << height
                                     << " dropped: size outside 2..4096 (" << dropped << " so far)";
                sizeWarned_ = true;
            }
            continue;
        }
        const CastSourceKind source = receivers::currentCastSource.load();
        // Runs for the first frame of a session and on each size change, such as a turned phone
        // going from 1080x1920 to 1920x1080. It precedes publishNv12Frame(), so the changed frame
        // is converted after the geometry update.
        if (geometryResetPending_ || width != lastFrameWidth_ || height != lastFrameHeight_) {
            if (source == CastSourceKind::AppleWifi) {
                qInfo().noquote()
                    << QStringLiteral("AirPlay decoded frame: %1x%2").arg(width).arg(height);
            }
            updateOutputGeometry(width, height, true);
            lastFrameWidth_ = width;
            lastFrameHeight_ = height;
            // A square picture takes the horizontal image, as the test is strictly width < height.
            Morvane_SetVacantImg(width < height ? u"verImg.bmp" : u"horImg.bmp");
            const bool firstOfSession = geometryResetPending_;
            geometryResetPending_ = false;
            // The default resolution is requested once per session; a later size change updates
            // the geometry but does not ask again.
            if (firstOfSession) {
                if (androidUsbViewAttached_.load()) {
                    if (isAndroidUsbViewAlive()) {
                        emit androidUsbDefaultResolutionRequested();
                    }
                } else if (MediaNotifier* notifier = MediaNotifier::instance()) {
                    emit notifier->onDefaultUltrRes();
                }
            }
        }
        if (linkExists_.load()) {
            // Checked and counted under one lock, so no frame is added to the counter once the
            // view has been detached.
            std::lock_guard<std::mutex> lock(viewMutex_);
            if (!(viewAlive_ && viewAlive_->load())) {
                break;
            }
            fpsFrameCounter.fetch_add(1);
        } else {
            fpsFrameCounter.fetch_add(1);
        }
        renderedFrames_.fetch_add(1);
        // The sinks get the decoded picture itself, before conversion or cropping for the view.
        // Sources not listed skip this step but are still published below.
        switch (source) {
            case CastSourceKind::AppleCable:
            case CastSourceKind::AppleWifi:
            case CastSourceKind::AndroidWifi:
                submitLiveStreamFrame(source, renderFrame_);
                break;
            case CastSourceKind::AndroidCable:
                if (linkExists_.load()) {
                    submitLiveStreamFrame(source, renderFrame_);
                }
                break;
            default:
                break;
        }
        publishNv12Frame();
    }
    // The source is read afresh, as it may have changed since the last frame.
    if (receivers::currentCastSource.load() == CastSourceKind::AppleWifi) {
        if (MediaNotifier* notifier = MediaNotifier::instance()) {
            emit notifier->stopCastSig();
        }
    }
    // Reached on a normal stop and on each break, and also emitted by the early return above, so
    // listeners are told of the end even if rendering never began.
    emit finishPktToFrmSig();
}

}  // namespace media
