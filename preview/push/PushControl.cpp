/*
 * Starts, reports and ends a live push from the current cast source to an RTMP server. A push is a
 * chain built in order: video source, H.264 encoder, AAC encoder, audio capture feeding that
 * encoder, then the publisher; a stage that fails to start takes down those before it. Publisher
 * states return through a queued callback tagged with a push number, and a state whose number is
 * no longer current is dropped, so code that ends a started push advances the counter first.
 * Prompts run nested event loops, hence busy_ against re-entry and QPointer checks that this
 * object still exists.
 */
#include "preview/push/PushControl.h"

#include <algorithm>
#include <string>

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "livestream/encoders/audio/LocalMediaRtmpAudioCapture.h"
#include "livestream/encoders/audio/LocalMediaRtmpAudioEncoder.h"
#include "livestream/encoders/device/DeviceRtmpVideoEncoder.h"
#include "livestream/encoders/device/DeviceRtmpVideoSource.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoEncoder.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoSource.h"
#include "livestream/publisher/SecretWipe.h"
#include "livestream/publisher/rtmp/LocalMediaRtmpPublisher.h"
#include "localmedia/player/LocalMediaOutputGeometry.h"
#include "media/frames/OutputGeometry.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "preview/PreviewValues.h"
#include "preview/push/PushEndpoint.h"
#include "preview/push/PushPrompts.h"
#include "preview/push/PushTexts.h"
#include "receivers/castsource/CastSession.h"
#include "shell/hub/MicrophoneGain.h"
#include "shell/hub/ProcessValues.h"
#include "ui/kit/TeskarText.h"

namespace preview {

namespace {

using livestream::DeviceSource;

// The two stages of a device source, reached by its cast-source number.
struct DeviceStages {
    bool (*startSource)(const TeskarStream::VideoEncodingParameters&, std::uint64_t, bool,
                        QString*);
    void (*stopSource)();
    bool (*sourceRunning)();
    void (*setProportion16x9)(bool);
    bool (*startEncoder)(const TeskarStream::VideoEncodingParameters&, std::uint64_t, QString*);
    void (*stopEncoder)();
    std::string (*encoderError)();
};

// Each device source has its own pair of singleton types. The lambdas capture nothing, so they
// convert to plain function pointers, and code that knows the source only as a number at run time
// can call the right pair.
template <DeviceSource S>
DeviceStages stagesOf() {
    using Source = livestream::DeviceRtmpVideoSource<S>;
    using Encoder = livestream::DeviceRtmpVideoEncoder<S>;
    return {
        [](const TeskarStream::VideoEncodingParameters& v, std::uint64_t id, bool crop,
           QString* error) { return Source::instance().start(v, id, crop, error); },
        [] { Source::instance().stop(); },
        [] { return Source::instance().isRunning(); },
        [](bool on) { Source::instance().setProportion16_9(on); },
        [](const TeskarStream::VideoEncodingParameters& v, std::uint64_t id, QString* error) {
            return Encoder::instance().start(v, id, error);
        },
        [] { Encoder::instance().stop(); },
        [] { return Encoder::instance().lastError(); },
    };
}

const DeviceStages& deviceStages(int castSource) {
    // The order is the cast-source numbering, so an entry must stay at the index of its source.
    // The clamp keeps the index inside the table (-1 gives entry 0, 7 gives entry 3) but does not
    // make such a number a device; callers test that with isDeviceSource or stageStarted first.
    static const DeviceStages stages[4] = {
        stagesOf<DeviceSource::AndroidWifi>(), stagesOf<DeviceSource::AndroidCable>(),
        stagesOf<DeviceSource::AppleWifi>(), stagesOf<DeviceSource::AppleCable>()};
    return stages[std::clamp(castSource, 0, 3)];
}

int currentSource() {
    return static_cast<int>(receivers::currentCastSource.load());
}

bool isDeviceSource(int source) {
    return source >= 0 && source <= 3;
}

constexpr int kLocalMedia = static_cast<int>(receivers::CastSourceKind::LocalMedia);

// Turns the saved microphone settings into capture settings. The stored index is checked against
// the list passed in, because the list may be shorter than when the index was saved; outside it,
// the device id keeps its default. A volume of 0 or less counts as muted, and the gain is held to
// 0..4.
livestream::LocalMediaRtmpAudioCaptureSettings captureSettings(const QStringList& microphoneIds,
                                                               std::uint64_t pcmSession,
                                                               bool optional) {
    const SettingsValues& values = processSettings();
    livestream::LocalMediaRtmpAudioCaptureSettings settings;
    if (values.micIndex >= 0 && values.micIndex < microphoneIds.size()) {
        settings.microphoneDeviceId = microphoneIds[values.micIndex].toStdWString();
    }
    settings.volume = std::clamp(microphoneGainOf(values.micVolume), 0.0, 4.0);
    settings.muted = microphoneMuted().load() || values.micVolume <= 0;
    settings.sourcePcmSessionId = pcmSession;
    settings.sourcePcmOptional = optional;
    return settings;
}

livestream::LocalMediaRtmpPublisher& publisher() {
    return livestream::LocalMediaRtmpPublisher::instance();
}

// The publisher's start of `castSource` (0..3 a device source with its
// request id, 4 local media).
bool startPublisher(int castSource, const std::string& serverUrl, const std::string& streamKey,
                    std::uint64_t requestId,
                    const livestream::LocalMediaRtmpPublisher::StateCallback& callback) {
    switch (castSource) {
        case static_cast<int>(receivers::CastSourceKind::AndroidWifi):
            return publisher().startAndroidWifi(serverUrl, streamKey, requestId, callback);
        case static_cast<int>(receivers::CastSourceKind::AndroidCable):
            return publisher().startAndroidCable(serverUrl, streamKey, requestId, callback);
        case static_cast<int>(receivers::CastSourceKind::AppleWifi):
            return publisher().startAppleWifi(serverUrl, streamKey, requestId, callback);
        case static_cast<int>(receivers::CastSourceKind::AppleCable):
            return publisher().startAppleCable(serverUrl, streamKey, requestId, callback);
        // Local media takes no request id; its pushes are told apart only by the number inside the
        // callback.
        default:
            return publisher().startLocalMedia(serverUrl, streamKey, callback);
    }
}

// The link between capture and AAC encoder. The encoder has to be started before a capture is
// given this sink, which is the order both start methods follow.
livestream::LocalMediaRtmpAudioCapture::PcmSink aacSink() {
    return [](const std::int16_t* samples, int frames) {
        livestream::LocalMediaRtmpAudioEncoder::instance().submitPcm(samples, frames);
    };
}

}  // namespace

// Stops from the output back to the input, the reverse of the start order. It keeps no record of
// what was started and runs unconditionally, also at the beginning of a local push. The publisher,
// the capture and the AAC encoder are the same instances that device pushes use; only the two
// video stages belong to local media.
void stopLocalMediaPush() {
    publisher().stop();
    livestream::LocalMediaRtmpAudioCapture::instance().stop();
    livestream::LocalMediaRtmpAudioEncoder::instance().stop();
    livestream::LocalMediaRtmpVideoEncoder::instance().stop();
    livestream::LocalMediaRtmpVideoSource::instance().stop();
}

PushControl::PushControl(Window window, QObject* parent)
    : QObject(parent), window_(std::move(window)) {
    TeskarStream::registerCastStreamStartRequestMetaType();
}

// Only the key is dealt with here; the stages of a running push are ended by shutDown.
PushControl::~PushControl() {
    livestream::wipeString(streamKey_);
}

// The range test comes first because local media (4) has no row in the stage flags.
bool PushControl::stageStarted(int castSource, Stage stage) const {
    return isDeviceSource(castSource) && stageStarted_[castSource][stage];
}

// Stores the state and passes it to the window. Code that writes publisherState_ directly leaves
// the window's status as it was.
void PushControl::setState(int state) {
    publisherState_ = state;
    if (window_.showStatus) {
        window_.showStatus(state);
    }
}

// The state is set before the box opens, since the box runs a nested event loop in which this
// object may be deleted. Callers return straight after it without touching members.
void PushControl::fail(const QString& text) {
    setState(kPublisherFailed);
    pushPrompts().warn(window_.parent, text);
}

// Called once the capture has started: a start can succeed without the microphone, and
// microphoneError() then holds the reason. The push goes on with the cast's sound alone.
void PushControl::noteMicrophoneLeftOut() {
    const std::string reason = livestream::LocalMediaRtmpAudioCapture::instance().microphoneError();
    if (reason.empty()) {
        return;
    }
    qWarning().noquote() << "[push] the microphone could not be opened; pushing the cast's sound:"
                         << QString::fromStdString(reason);
    QPointer<PushControl> guarded(this);
    // Put off to the next turn of the event loop, so the box cannot hold up the publisher start
    // that follows in the caller.
    QTimer::singleShot(0, this, [guarded] {
        // Not after the push has failed or ended meanwhile.
        if (guarded && !(guarded->window_.closing && guarded->window_.closing()) &&
            livestream::LocalMediaRtmpAudioCapture::instance().isRunning()) {
            pushPrompts().warn(guarded->window_.parent,
                               teskarText("麦克风无法打开，推流只包含投屏的声音。"));
        }
    });
}

void PushControl::onStreamPushActionTriggered() {
    const int source = currentSource();
    // The unsigned cast turns a negative source into a huge number, so one comparison rejects
    // everything outside 0..4.
    if (static_cast<unsigned>(source) > 4U || busy_) {
        return;
    }
    // Has to come before busy_ is set, because onStreamLiveButtonClicked returns at once when it
    // is busy.
    if (publisherState_ == kPublisherPublishing) {
        onStreamLiveButtonClicked();
        return;
    }
    busy_ = true;
    // Local media short-circuits the test, so the flags are indexed only with 0..3. A device
    // source counts as having a push only once its publisher has started.
    const bool pushExists = source == kLocalMedia || stageStarted_[source][kPublisher];
    if (pushExists && publisherState_ >= kPublisherConnecting &&
        publisherState_ <= kPublisherStopping) {
        // A push that is not yet publishing is ended without asking; only a live one goes through
        // the confirmation.
        stopCurrentPush();
        busy_ = false;
        return;
    }
    // The dialog and the boxes run nested event loops, in which the cast may
    // end and the window (with this object) be deleted.
    const QPointer<PushControl> self(this);
    PushEndpointAnswer answer = pushPrompts().askEndpoint(window_.parent);
    // After deletion only locals may be used, so the answer's key is wiped and neither busy_ nor
    // any other member is touched.
    if (!self) {
        livestream::wipeString(answer.streamKey);
        return;
    }
    if (!answer.accepted) {
        livestream::wipeString(answer.streamKey);
        busy_ = false;
        return;
    }
    bool completed = false;
    // The normalised address is what both start methods use, and completed tells whether the path
    // was filled in.
    serverUrl_ = normalizeStreamServerUrl(answer.serverUrl, &completed);
    // The old key is wiped before the assignment, while the member still refers to it.
    livestream::wipeString(streamKey_);
    streamKey_ = answer.streamKey;
    livestream::wipeString(answer.streamKey);
    if (completed) {
        qInfo().noquote() << "[LocalMedia RTMP] amazonIvsAppPathAutoCompleted=true";
    }
    // The dialog's nested loop may have ended the cast meanwhile.
    const int now = currentSource();
    if (now == kLocalMedia) {
        startLocalMedia();
    } else if (isDeviceSource(now)) {
        startDevice(now);
    }
    // The start methods can open a failure box, so the object may be gone by now; busy_ is cleared
    // only if it is not.
    if (self) {
        busy_ = false;
    }
}

void PushControl::startLocalMedia() {
    // Outdates states still queued from the previous push before that push is stopped. If the
    // counter was 5, this push is 6 and a late state numbered 5 is ignored by onPushState.
    ++localPushCounter_;
    stopLocalMediaPush();
    setState(kPublisherConnecting);
    const localmedia::LocalMediaOutputSnapshot geometry =
        localmedia::readLocalMediaOutputGeometry();
    if (!geometry.valid) {
        fail(teskarText("素材画面未就绪，请稍后重试。"));
        return;
    }
    const QUrl url(serverUrl_.trimmed(), QUrl::TolerantMode);
    // Decides the encoder mode passed to start() below, as well as the values written to the log.
    const bool compatible = isAmazonIvsCompatibleEndpoint(serverUrl_);
    // The canvas follows only the orientation of the material: 1920 x 1080 for landscape, 1080 x
    // 1920 otherwise.
    const int canvasWidth = geometry.landscape ? 1920 : 1080;
    const int canvasHeight = geometry.landscape ? 1080 : 1920;
    if (!livestream::LocalMediaRtmpVideoSource::instance().start(canvasWidth, canvasHeight)) {
        fail(teskarText("素材视频源启动失败，请确认素材正在播放。"));
        return;
    }
    // Each arg() call fills the lowest-numbered markers left, so the calls must stay in the order
    // of the text: four strings for %1 to %4, the two sizes, three strings for %7 to %9, then the
    // length. Of the stream key, only its presence and length are logged.
    qInfo().noquote() << QStringLiteral(
                             "[LocalMedia RTMP] endpointHost=%1 amazonIvsCompatibility=%2 "
                             "h264Profile=%3 vbvBufferKbps=%4 output=%5x%6 sourceOrientation=%7 "
                             "endpointPathMode=%8 streamKeyPresent=%9 streamKeyLength=%10")
                             .arg(url.host().toLower(),
                                  compatible ? QStringLiteral("true") : QStringLiteral("false"),
                                  compatible ? QStringLiteral("Main") : QStringLiteral("High"),
                                  compatible ? QStringLiteral("5000") : QStringLiteral("10000"))
                             .arg(canvasWidth)
                             .arg(canvasHeight)
                             .arg(geometry.landscape ? QStringLiteral("landscape")
                                                     : QStringLiteral("portrait"),
                                  endpointPathMode(serverUrl_),
                                  streamKey_.isEmpty() ? QStringLiteral("false")
                                                       : QStringLiteral("true"))
                             .arg(streamKey_.size());
    auto& encoder = livestream::LocalMediaRtmpVideoEncoder::instance();
    if (!encoder.start(compatible)) {
        const QString detail = QString::fromStdString(encoder.lastError());
        livestream::LocalMediaRtmpVideoSource::instance().stop();
        fail(pushStartFailureText(QT_TRANSLATE_NOOP("TeskarTextDef", "H.264 编码器启动失败。"),
                                  detail));
        return;
    }
    auto& aac = livestream::LocalMediaRtmpAudioEncoder::instance();
    if (!aac.start()) {
        const QString detail = QString::fromStdString(aac.lastError());
        // From here each failure undoes the earlier stages by hand, newest first. A stage added to
        // this chain needs its stop in every later failure branch.
        encoder.stop();
        livestream::LocalMediaRtmpVideoSource::instance().stop();
        fail(pushStartFailureText(QT_TRANSLATE_NOOP("TeskarTextDef", "AAC 编码器启动失败。"),
                                  detail));
        return;
    }
    auto& capture = livestream::LocalMediaRtmpAudioCapture::instance();
    // Session 0 stands in when the window supplies no callback. The source's sound is not marked
    // optional for local media.
    const std::uint64_t session = window_.localPcmSession ? window_.localPcmSession() : 0;
    const QStringList ids = window_.microphoneIds ? window_.microphoneIds() : QStringList{};
    if (!capture.start(captureSettings(ids, session, false), aacSink())) {
        const QString detail = QString::fromStdString(capture.lastError());
        aac.stop();
        encoder.stop();
        livestream::LocalMediaRtmpVideoSource::instance().stop();
        fail(
            pushStartFailureText(QT_TRANSLATE_NOOP("TeskarTextDef", "推流音频启动失败。"), detail));
        return;
    }
    noteMicrophoneLeftOut();
    publisherState_ = kPublisherConnecting;
    std::string urlText = serverUrl_.toStdString();
    std::string keyText = streamKey_.toStdString();
    // The callback carries the counter's present value, so the counter must not change between
    // building the callback and the end of this push.
    const bool started = startPublisher(kLocalMedia, urlText, keyText, 0,
                                        makeCallback(kLocalMedia, localPushCounter_));
    livestream::wipeString(keyText);
    livestream::wipeString(urlText);
    if (!started) {
        // The error text is copied before the publisher is stopped, so the stop cannot alter what
        // the box shows. The counter then moves on, so states this attempt has queued do not open
        // a second box.
        const QString detail = QString::fromStdString(publisher().lastError());
        ++localPushCounter_;
        stopLocalMediaPush();
        setState(kPublisherFailed);
        pushPrompts().warn(window_.parent, teskarText("推流启动失败。") + QLatin1Char('\n') +
                                               pushFailureText(detail, streamKey_));
    }
}

void PushControl::startDevice(int castSource) {
    TeskarStream::CastStreamStartRequest request;
    // The new counter value is the request id. The same number goes to the video source, the
    // encoder, the publisher and the callback, which ties all of them to this attempt.
    request.requestId = ++devicePushCounter_;
    TeskarStream::castPushSourceOf(castSource, &request.pushSource);
    request.serverUrl = serverUrl_;
    request.streamKey = streamKey_;
    // Every way out wipes the request's copy of the key.
    struct WipeOnExit {
        QString& key;
        ~WipeOnExit() { livestream::wipeString(key); }
    } wipe{request.streamKey};

    // Clears what this source still has running. It may quietly set the state to idle, so
    // Connecting is set after it.
    stopDevicePush(castSource);
    setState(kPublisherConnecting);
    auto& flags = stageStarted_[castSource];
    const DeviceStages& stages = deviceStages(castSource);
    const bool landscape = window_.viewLandscape && window_.viewLandscape();
    const bool crop16x9 =
        landscape ? media::landscapeCrop16x9Enabled.load() : media::portraitCrop16x9Enabled.load();
    QString error;
    if (!stages.startSource(request.video, request.requestId, crop16x9, &error)) {
        fail(pushStartFailureText(QT_TRANSLATE_NOOP("TeskarTextDef", "推流视频源启动失败。"),
                                  error));
        return;
    }
    // A flag is set only after its stage has started, so stopDevicePush in any later failure
    // branch stops exactly what this attempt built.
    flags[kVideoSource] = true;
    error.clear();
    if (!stages.startEncoder(request.video, request.requestId, &error)) {
        stopDevicePush(castSource);
        fail(pushStartFailureText(QT_TRANSLATE_NOOP("TeskarTextDef", "H.264 编码器启动失败。"),
                                  error));
        return;
    }
    flags[kVideoEncoder] = true;
    auto& aac = livestream::LocalMediaRtmpAudioEncoder::instance();
    // This source's own encoder was stopped above, so a running one belongs to another push. The
    // audio encoder flag is still false here, so the clean-up ends this attempt's video stages and
    // leaves the other push's encoder alone.
    if (aac.isRunning()) {
        stopDevicePush(castSource);
        fail(teskarText("AAC 编码器正被其他推流使用，请先停止当前推流。"));
        return;
    }
    if (!aac.start()) {
        const QString detail = QString::fromStdString(aac.lastError());
        stopDevicePush(castSource);
        fail(pushStartFailureText(QT_TRANSLATE_NOOP("TeskarTextDef", "AAC 编码器启动失败。"),
                                  detail));
        return;
    }
    flags[kAudioEncoder] = true;
    const std::uint64_t phoneSession = media::SourcePcmHub::instance().currentSession();
    // Apple Wi-Fi may push without the phone's sound, while Android Wi-Fi and Apple cable are
    // refused when there is no session (0). Android cable is in neither group: it goes on with
    // session 0 and the optional mark off.
    const bool optional = castSource == static_cast<int>(receivers::CastSourceKind::AppleWifi);
    const bool required = castSource == static_cast<int>(receivers::CastSourceKind::AndroidWifi) ||
                          castSource == static_cast<int>(receivers::CastSourceKind::AppleCable);
    if (required && phoneSession == 0) {
        stopDevicePush(castSource);
        fail(teskarText("手机音频未就绪，请检查连接后重试。"));
        return;
    }
    auto& capture = livestream::LocalMediaRtmpAudioCapture::instance();
    // As with the AAC encoder, a capture running at this point is another push's. It is left
    // running because this source's capture flag is not yet set.
    if (capture.isRunning()) {
        stopDevicePush(castSource);
        fail(teskarText("音频采集正被其他推流使用，请先停止当前推流。"));
        return;
    }
    const QStringList ids = window_.microphoneIds ? window_.microphoneIds() : QStringList{};
    if (!capture.start(captureSettings(ids, phoneSession, optional), aacSink())) {
        const QString detail = QString::fromStdString(capture.lastError());
        stopDevicePush(castSource);
        fail(
            pushStartFailureText(QT_TRANSLATE_NOOP("TeskarTextDef", "推流音频启动失败。"), detail));
        return;
    }
    flags[kAudioCapture] = true;
    noteMicrophoneLeftOut();
    std::string urlText = request.serverUrl.toStdString();
    std::string keyText = request.streamKey.toStdString();
    const bool started = startPublisher(castSource, urlText, keyText, request.requestId,
                                        makeCallback(castSource, request.requestId));
    livestream::wipeString(keyText);
    livestream::wipeString(urlText);
    if (!started) {
        const QString detail = QString::fromStdString(publisher().lastError());
        ++devicePushCounter_;
        stopDevicePush(castSource);
        setState(kPublisherFailed);
        pushPrompts().warn(window_.parent, teskarText("推流启动失败。") + QLatin1Char('\n') +
                                               pushFailureText(detail, streamKey_));
        return;
    }
    flags[kPublisher] = true;
    // Listeners get the request with an empty key; only the publisher call above is given the real
    // one.
    TeskarStream::CastStreamStartRequest announced = request;
    announced.streamKey.clear();
    emit castStreamPushRequested(announced);
}

// Wraps a publisher state so that it reaches onPushState as a queued event in the application
// object's thread. The event is posted to the application and not to this object, and the QPointer
// is tested only when the event runs, so a state that arrives after this object is deleted does
// nothing.
std::function<void(int state, const std::string& detail)> PushControl::makeCallback(
    int castSource, std::uint64_t number) {
    QPointer<PushControl> guarded(this);
    QPointer<QCoreApplication> application(QCoreApplication::instance());
    return [guarded, application, castSource, number](int state, const std::string& detail) {
        if (!application) {
            return;
        }
        // Copied into a QString here because the detail is a reference that need not outlive the
        // call, while the queued lambda runs later.
        const QString text =
            QString::fromUtf8(detail.data(), static_cast<qsizetype>(detail.size()));
        QMetaObject::invokeMethod(
            application.data(),
            [guarded, castSource, state, text, number] {
                if (guarded) {
                    guarded->onPushState(castSource, state, text, number);
                }
            },
            Qt::QueuedConnection);
    };
}

// Takes one publisher state on the GUI thread. Local media states are logged before the number
// check, so outdated ones still appear in the log although they change nothing.
void PushControl::onPushState(int castSource, int state, const QString& detail,
                              std::uint64_t number) {
    const bool local = castSource == kLocalMedia;
    if (local) {
        qInfo().noquote() << QStringLiteral("[LocalMedia RTMP] publisherState=%1 detail=%2")
                                 .arg(publisherStateName(state),
                                      detail.isEmpty() ? QStringLiteral("none")
                                                       : maskedPushDetail(detail, streamKey_));
    }
    // Local and device pushes count separately, so the number is compared with the counter of its
    // own kind. If device push 8 is stopped, the counter becomes 9 and a queued state from 8 ends
    // here.
    const std::uint64_t current = local ? localPushCounter_ : devicePushCounter_;
    if ((window_.closing && window_.closing()) || number != current) {
        return;
    }
    setState(state);
    if (state != kPublisherFailed) {
        return;
    }
    if (local) {
        // The counter moves first, so states the stop itself produces are outdated and cannot
        // replace the failure or open another box.
        ++localPushCounter_;
        stopLocalMediaPush();
    } else {
        ++devicePushCounter_;
        stopDevicePush(castSource);
    }
    // Set again because stopDevicePush puts publisherState_ back to idle when it stops the
    // publisher.
    setState(kPublisherFailed);
    pushPrompts().warn(window_.parent, teskarText("推流已停止") + QLatin1Char('\n') +
                                           pushFailureText(detail, streamKey_));
}

void PushControl::onStreamLiveButtonClicked() {
    if (busy_ || publisherState_ != kPublisherPublishing) {
        return;
    }
    const QPointer<PushControl> self(this);
    // The push may end by itself while the question is open. That needs no test here, since
    // stopCurrentPush checks the state again.
    if (!pushPrompts().confirmStop(window_.parent) || !self) {
        return;
    }
    // Read after the prompt, whose nested loop may have changed busy_, and put back afterwards
    // instead of being cleared.
    const bool wasBusy = busy_;
    busy_ = true;
    stopCurrentPush();
    busy_ = wasBusy;
}

void PushControl::stopCurrentPush() {
    if (publisherState_ < kPublisherConnecting || publisherState_ > kPublisherStopping) {
        return;
    }
    setState(kPublisherStopping);
    const int source = currentSource();
    if (isDeviceSource(source) && stageStarted_[source][kPublisher]) {
        // Advanced before the stop so that closing states from the publisher are dropped and the
        // idle state set at the end stands.
        ++devicePushCounter_;
        stopDevicePush(source);
    } else if (source == kLocalMedia) {
        ++localPushCounter_;
        stopLocalMediaPush();
    }
    setState(kPublisherIdle);
}

// Stops only the stages whose flags are set, from the publisher back to the video source. Each
// flag is cleared as it is read, so a half-built push is taken down correctly and a second call
// does nothing.
void PushControl::stopDevicePush(int castSource) {
    if (!isDeviceSource(castSource)) {
        return;
    }
    auto& flags = stageStarted_[castSource];
    const DeviceStages& stages = deviceStages(castSource);
    if (std::exchange(flags[kPublisher], false)) {
        publisher().stop();
        // Written without setState, so the window is not told; callers set the state it should
        // show.
        publisherState_ = kPublisherIdle;
    }
    if (std::exchange(flags[kAudioCapture], false)) {
        livestream::LocalMediaRtmpAudioCapture::instance().stop();
    }
    if (std::exchange(flags[kAudioEncoder], false)) {
        livestream::LocalMediaRtmpAudioEncoder::instance().stop();
    }
    if (std::exchange(flags[kVideoEncoder], false)) {
        stages.stopEncoder();
    }
    if (std::exchange(flags[kVideoSource], false)) {
        stages.stopSource();
    }
}

void PushControl::shutDown(bool localMediaSource) {
    // Both counters move before anything stops, so states already queued or caused by the stops
    // find no current push.
    ++localPushCounter_;
    ++devicePushCounter_;
    for (const int source : {2, 3, 0, 1}) {  // Apple Wi-Fi, Apple cable, Android Wi-Fi, cable
        stopDevicePush(source);
    }
    // Stopping a device push above has already set the state to idle, so a state still in this
    // range points to a push the flags do not cover.
    if (localMediaSource ||
        (publisherState_ >= kPublisherConnecting && publisherState_ <= kPublisherStopping)) {
        stopLocalMediaPush();
    }
    livestream::wipeString(streamKey_);
}

void PushControl::applyCrop16x9(int castSource, bool on) const {
    // The flag says this object started the source, and sourceRunning() that it has not ended by
    // itself since. For local media the first test fails, so the device table is not consulted.
    if (stageStarted(castSource, kVideoSource) && deviceStages(castSource).sourceRunning()) {
        deviceStages(castSource).setProportion16x9(on);
    }
}

void PushControl::applyMicrophoneMuteToCapture(bool muted) {
    auto& capture = livestream::LocalMediaRtmpAudioCapture::instance();
    // Without a running capture nothing is lost, as captureSettings reads the process-wide mute
    // when the next one starts.
    if (capture.isRunning()) {
        capture.setMuted(muted);
    }
}

void PushControl::applyMicrophoneToCapture(int volumePercent, bool muted) {
    auto& capture = livestream::LocalMediaRtmpAudioCapture::instance();
    if (!capture.isRunning()) {
        return;
    }
    // Uses the same 0..4 limit and the same rule that volume 0 means muted as captureSettings, so
    // a change during a push sounds like a push started with that setting.
    capture.setVolume(std::clamp(microphoneGainOf(volumePercent), 0.0, 4.0));
    capture.setMuted(muted || volumePercent <= 0);
}

}  // namespace preview
