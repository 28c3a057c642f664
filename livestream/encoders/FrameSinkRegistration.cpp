/*
 * Binds one callback for each device cast source, plus one for the local player, to the
 * process-wide source objects, so a decoded picture goes from the media layer straight into
 * submitFrame(). The device sinks share a template because each DeviceSource value has its own
 * singleton type; the local sink is set separately, as its callback also carries a time in
 * seconds. Removal puts empty functions into the same slots.
 */
#include "livestream/encoders/FrameSinkRegistration.h"

#include "livestream/encoders/device/DeviceRtmpVideoSource.h"
#include "livestream/encoders/localmedia/LocalMediaRtmpVideoSource.h"
#include "media/session/LiveStreamFrameSinks.h"

namespace livestream {

namespace {

using receivers::CastSourceKind;

template <DeviceSource S>
void installDeviceSink(CastSourceKind kind) {
    // The source object lives for the whole process; the sink only hands it
    // a reference to the picture.
    DeviceRtmpVideoSource<S>& source = DeviceRtmpVideoSource<S>::instance();
    media::setLiveStreamFrameSink(kind,
                                  [&source](const AVFrame* frame) { source.submitFrame(frame); });
}

}  // namespace

void installLiveStreamFrameSinks() {
    installDeviceSink<DeviceSource::AndroidWifi>(CastSourceKind::AndroidWifi);
    installDeviceSink<DeviceSource::AndroidCable>(CastSourceKind::AndroidCable);
    installDeviceSink<DeviceSource::AppleWifi>(CastSourceKind::AppleWifi);
    installDeviceSink<DeviceSource::AppleCable>(CastSourceKind::AppleCable);
    LocalMediaRtmpVideoSource& local = LocalMediaRtmpVideoSource::instance();
    media::setLocalMediaLiveStreamSink(
        [&local](const AVFrame* frame, double seconds) { local.submitFrame(frame, seconds); });
}

void removeLiveStreamFrameSinks() {
    // This list must name the same kinds as the installer, or a sink stays behind after removal.
    for (CastSourceKind kind : {CastSourceKind::AndroidWifi, CastSourceKind::AndroidCable,
                                CastSourceKind::AppleWifi, CastSourceKind::AppleCable}) {
        media::setLiveStreamFrameSink(kind, {});
    }
    media::setLocalMediaLiveStreamSink({});
}

}  // namespace livestream
