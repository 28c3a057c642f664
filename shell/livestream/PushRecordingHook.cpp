/*
 * Runs a cast's whole push chain into a file. The start handler brings up the picture source and
 * its encoder, then the sound encoder and capture, then the recorder, and last the optional
 * publishing; the stop handler takes the chain down in an order that lets the recorder collect the
 * last packets. A non-null recorder_ marks a running recording and guards both handlers, so a
 * repeated start or a stop without a start does nothing. Cast sources 0 to 3 are devices reached
 * through templates on DeviceSource, and 4 is the local player.
 */
#include "shell/livestream/PushRecordingHook.h"

#include <QtCore/QDebug>

#include "livestream/encoders/audio/LocalMediaRtmpAudioCapture.h"
#include "livestream/encoders/audio/LocalMediaRtmpAudioEncoder.h"
#include "livestream/encoders/device/DeviceRtmpVideoEncoder.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoEncoder.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoSource.h"
#include "livestream/publisher/SecretWipe.h"
#include "livestream/publisher/endpoints/StreamEndpointStore.h"
#include "livestream/publisher/rtmp/LocalMediaRtmpPublisher.h"
#include "livestream/recorder/PushRecorder.h"
#include "media/pcmhub/SourcePcmHub.h"
#include "receivers/castsource/CastSession.h"

namespace shell {

namespace {

using livestream::DeviceSource;

constexpr int kLocalMedia = 4;
constexpr int kFinishBoundMs = 15000;

// Starts the source before the encoder, with the same settings and request id. The || skips the
// encoder when the source fails, and either failure stops the source again, so that no
// half-started chain stays behind.
template <DeviceSource S>
bool startDevice(std::uint64_t requestId) {
    const TeskarStream::VideoEncodingParameters settings;
    QString error;
    if (!livestream::DeviceRtmpVideoSource<S>::instance().start(settings, requestId, false,
                                                                &error) ||
        !livestream::DeviceRtmpVideoEncoder<S>::instance().start(settings, requestId, &error)) {
        qWarning().noquote() << "[shell/livestream] push recording: video did not start:" << error;
        livestream::DeviceRtmpVideoSource<S>::instance().stop();
        return false;
    }
    return true;
}

// Calls `action` with the device source of a cast-source number.
template <typename Action>
void forDevice(int source, Action action) {
    switch (source) {
        case 0:
            // The device is a template argument, so a run-time number needs one spelled-out call
            // per case.
            action.template operator()<DeviceSource::AndroidWifi>();
            break;
        case 1:
            action.template operator()<DeviceSource::AndroidCable>();
            break;
        case 2:
            action.template operator()<DeviceSource::AppleWifi>();
            break;
        case 3:
            action.template operator()<DeviceSource::AppleCable>();
            break;
        // An unknown number runs no action, which startVideo then reports as false.
        default:
            break;
    }
}

}  // namespace

PushRecordingHook::PushRecordingHook(QString path) : path_(std::move(path)) {
}

PushRecordingHook::~PushRecordingHook() {
    // Ends a recording that is still running when the hook is destroyed; without one this returns
    // at once.
    onCastStopped();
}

bool PushRecordingHook::startVideo(int source) {
    if (source == kLocalMedia) {
        if (!livestream::LocalMediaRtmpVideoSource::instance().start(1920, 1080) ||
            !livestream::LocalMediaRtmpVideoEncoder::instance().start(false)) {
            qWarning().noquote()
                << "[shell/livestream] push recording: video did not start:"
                << QString::fromStdString(
                       livestream::LocalMediaRtmpVideoEncoder::instance().lastError());
            livestream::LocalMediaRtmpVideoSource::instance().stop();
            return false;
        }
        return true;
    }
    // Stays false when forDevice finds no device for the number.
    bool started = false;
    forDevice(source, [&]<DeviceSource S>() { started = startDevice<S>(requestId_); });
    return started;
}

void PushRecordingHook::stopVideoSource(int source) {
    if (source == kLocalMedia) {
        livestream::LocalMediaRtmpVideoSource::instance().stop();
        return;
    }
    forDevice(source,
              []<DeviceSource S>() { livestream::DeviceRtmpVideoSource<S>::instance().stop(); });
}

void PushRecordingHook::stopVideoEncoder(int source) {
    if (source == kLocalMedia) {
        livestream::LocalMediaRtmpVideoEncoder::instance().stop();
        return;
    }
    forDevice(source,
              []<DeviceSource S>() { livestream::DeviceRtmpVideoEncoder<S>::instance().stop(); });
}

void PushRecordingHook::startPublishing(int source) {
    QList<livestream::StreamPushPreset> presets;
    QString selected;
    QString error;
    livestream::loadStreamPushPresets(&presets, &selected, &error);
    std::string server;
    std::string key;
    for (livestream::StreamPushPreset& preset : presets) {
        // The first preset with the selected id and a non-empty server wins. Without a match both
        // strings stay empty and the start below is still attempted.
        if (preset.id == selected && server.empty()) {
            server = preset.server.toStdString();
            QByteArray utf8 = preset.streamKey.toUtf8();
            key.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            livestream::wipeBytes(utf8);
        }
        // Runs for every loaded preset, not just the selected one, since loading filled the whole
        // list.
        preset.wipeKey();
    }
    livestream::LocalMediaRtmpPublisher& publisher =
        livestream::LocalMediaRtmpPublisher::instance();
    bool started = false;
    switch (source) {
        case 0:
            started = publisher.startAndroidWifi(server, key, requestId_, nullptr);
            break;
        case 1:
            started = publisher.startAndroidCable(server, key, requestId_, nullptr);
            break;
        case 2:
            started = publisher.startAppleWifi(server, key, requestId_, nullptr);
            break;
        case 3:
            started = publisher.startAppleCable(server, key, requestId_, nullptr);
            break;
        // The caller has already limited the source to 0..4, so this case is the local player,
        // which takes no request id.
        default:
            started = publisher.startLocalMedia(server, key, nullptr);
            break;
    }
    // The local copies are wiped whether or not the start succeeded. A failed start is only
    // logged, and the recording goes on without publishing.
    livestream::wipeString(key);
    livestream::wipeString(server);
    if (!started) {
        qWarning().noquote() << "[shell/livestream] push publishing did not start:"
                             << QString::fromStdString(publisher.lastError());
    }
}

void PushRecordingHook::onCastStarted() {
    if (recorder_) {
        return;
    }
    const int source = static_cast<int>(receivers::currentCastSource.load());
    // Both ends are checked because the number is later cast to RecordedVideo and picks the switch
    // cases; 4 is the highest one known here.
    if (source < 0 || source > kLocalMedia) {
        qInfo().noquote() << "[shell/livestream] push recording: no cast source to record";
        return;
    }
    // The count rises before the video start, so a failed start uses up its number. With the path
    // "push.flv" the first cast writes "push.flv" and the second "push.flv.2"; if the first cast's
    // video fails, the next one still gets ".2".
    ++casts_;
    requestId_ = static_cast<std::uint64_t>(casts_);
    const QString path = casts_ == 1 ? path_ : path_ + QLatin1Char('.') + QString::number(casts_);
    // Without video nothing is recorded: recorder_ stays null, and the matching stop then does
    // nothing.
    if (!startVideo(source)) {
        return;
    }
    livestream::LocalMediaRtmpAudioEncoder& aac =
        livestream::LocalMediaRtmpAudioEncoder::instance();
    // Sound is optional: if the AAC encoder does not start, the capture is skipped and the
    // recorder is told to expect video only.
    const bool withSound = aac.start();
    if (withSound) {
        livestream::LocalMediaRtmpAudioCaptureSettings settings;
        settings.sourcePcmSessionId = media::SourcePcmHub::instance().currentSession();
        settings.sourcePcmOptional = true;
        // The microphone is asked for only when publishing, so a plain recording holds just the
        // cast's own sound.
        if (publish_ && chosenMicrophone_) {
            settings.microphoneDeviceId = chosenMicrophone_();
        }
        // The capture hands its samples straight to the AAC encoder, which is why that encoder had
        // to start first. A failure here is logged and does not end the recording.
        if (!livestream::LocalMediaRtmpAudioCapture::instance().start(
                settings, [](const std::int16_t* samples, int frames) {
                    livestream::LocalMediaRtmpAudioEncoder::instance().submitPcm(samples, frames);
                })) {
            qWarning().noquote()
                << "[shell/livestream] push recording: sound did not start:"
                << QString::fromStdString(
                       livestream::LocalMediaRtmpAudioCapture::instance().lastError());
        } else if (const std::string reason =
                       livestream::LocalMediaRtmpAudioCapture::instance().microphoneError();
                   !reason.empty()) {
            qWarning().noquote() << "[shell/livestream] push: the microphone could not be opened; "
                                    "pushing the cast's sound:"
                                 << QString::fromStdString(reason);
        }
    }
    // Remembered because the current cast source may have changed by the time the cast stops; the
    // stop must reach the chain that was started.
    source_ = source;
    recorder_ = std::make_unique<livestream::PushRecorder>();
    // The source number is cast directly, so RecordedVideo has to keep the same numbering as the
    // cast sources. The local player was started without a request id and passes 0; a device
    // passes the id its source and encoder were given.
    recorder_->start(static_cast<livestream::RecordedVideo>(source), withSound, path.toStdString(),
                     source == kLocalMedia ? 0 : requestId_);
    qInfo().noquote() << "[shell/livestream] push recording of source" << source << "to" << path;
    if (publish_) {
        startPublishing(source);
    }
}

void PushRecordingHook::onCastStopped() {
    if (!recorder_) {
        return;
    }
    // The order of a push's stop, except that the recorder writes what the
    // encoder flushes once its source has ended.
    if (publish_) {
        livestream::LocalMediaRtmpPublisher::instance().stop();
    }
    // Both inputs end before the recorder finishes, while the two encoders stay up so that it can
    // still take their remaining packets.
    livestream::LocalMediaRtmpAudioCapture::instance().stop();
    stopVideoSource(source_);
    // Returns false when the recording could not be completed within the bound of 15000 ms; the
    // log line then says "cut short".
    const bool finished = recorder_->finish(kFinishBoundMs);
    // Copied out now, because the log line uses it after the recorder is gone.
    const livestream::PushRecorder::Result result = recorder_->result();
    stopVideoEncoder(source_);
    livestream::LocalMediaRtmpAudioEncoder::instance().stop();
    // Clears the running mark, so that the next cast start is accepted.
    recorder_.reset();
    source_ = -1;
    qInfo().noquote() << QStringLiteral(
                             "[shell/livestream] push recording written: %1 video and %2 audio "
                             "packets%3%4")
                             .arg(result.videoPackets)
                             .arg(result.audioPackets)
                             .arg(finished ? QString() : QStringLiteral(", cut short"))
                             .arg(result.error.empty() ? QString()
                                                       : QStringLiteral(", ") +
                                                             QString::fromStdString(result.error));
}

}  // namespace shell
