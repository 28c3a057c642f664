/*
 * Turns microphone settings into calls on the microphone library and reports failures through
 * errorOccurred. The library is bound on first need: whatever reaches it passes ensureLibrary()
 * first, and a failed load drops that one request and is tried again at the next. Volume and mute
 * work together through volumeMilli_ and muted_, so that a volume set during a mute is kept and
 * sent when the mute ends.
 */
#include "media/mic/WasapiLoopbackCapture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace media {

WasapiLoopbackCapture::WasapiLoopbackCapture(QObject* parent, std::string libraryPath,
                                             std::shared_ptr<platform::audio::AudioBackend> backend)
    : QThread(parent), libraryPath_(std::move(libraryPath)), backend_(std::move(backend)) {
}

// The binding stays loaded for the rest of the process: the library is never
// unloaded while the program runs.
WasapiLoopbackCapture::~WasapiLoopbackCapture() = default;

// A successful load has resolved every export, so callers may use the table without null checks
// once this returns true.
bool WasapiLoopbackCapture::ensureLibrary() {
    if (binding_.isLoaded()) {
        return true;
    }
    const std::uint32_t result = binding_.load(libraryPath_);
    if (result != 0) {
        emit errorOccurred(QStringLiteral("加载 MorvaneMic.dll 失败，err=%1").arg(result));
        return false;
    }
    return true;
}

// Has to be asked right after the failing call, before another library call can replace the value.
int WasapiLoopbackCapture::lastHresult() const {
    const auto getLastError = binding_.exports().morvaneMicGetLastError;
    return getLastError != nullptr ? getLastError() : 0;
}

void WasapiLoopbackCapture::setPhysicalMicrophoneIndex(int index) {
    if (!ensureLibrary()) {
        return;
    }
    const int result = binding_.exports().setRealMicIndex(index);
    if (result != 0) {
        emit errorOccurred(QStringLiteral("setRealMicIndex(%1) 失败，ret=%2，hr=%3")
                               .arg(index)
                               .arg(result)
                               .arg(lastHresult()));
    }
}

// Translates an endpoint id into the index the library expects. An empty id is sent as -1 without
// an error.
void WasapiLoopbackCapture::setPhysicalMicrophoneByDeviceId(QString endpointId) {
    const QString id = endpointId.trimmed();
    if (id.isEmpty()) {
        setPhysicalMicrophoneIndex(-1);
        return;
    }
    // The library numbers the real microphones the same way: the position
    // among the active capture endpoints in the system's order.
    int index = -1;
    // A backend given to the constructor takes precedence over the system default.
    auto backend = backend_ ? backend_ : platform::audio::defaultAudioBackend();
    std::vector<platform::audio::EndpointInfo> endpoints;
    if (backend && backend->enumerate(platform::audio::Flow::Capture, endpoints) ==
                       platform::audio::AudioResult::Ok) {
        for (std::size_t i = 0; i < endpoints.size(); ++i) {
            // Ids are compared without regard to case; a match on the third endpoint gives index
            // 2.
            if (QString::fromStdString(endpoints[i].id).compare(id, Qt::CaseInsensitive) == 0) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    // A failed enumeration ends here as well. The error is reported, and -1 is still sent below,
    // so the earlier device does not stay selected.
    if (index < 0) {
        emit errorOccurred(
            QStringLiteral("未找到指定的麦克风设备（可能已被拔出/禁用）：%1").arg(id));
    }
    setPhysicalMicrophoneIndex(index);
}

void WasapiLoopbackCapture::setPhysicalMicrophoneToVirtualMicEnabled(bool enabled) {
    if (!ensureLibrary()) {
        return;
    }
    const int on = enabled ? 1 : 0;
    const int result = binding_.exports().startMorvaneMic(on);
    if (result != 0) {
        emit errorOccurred(QStringLiteral("startMorvaneMic(%1) 失败，ret=%2，hr=%3")
                               .arg(on)
                               .arg(result)
                               .arg(lastHresult()));
    }
}

void WasapiLoopbackCapture::setWorkingMode(int mode) {
    if (!ensureLibrary()) {
        return;
    }
    // Any mode other than 1 is sent as 0.
    const int value = mode == 1 ? 1 : 0;
    const int result = binding_.exports().setTeskarmicWorkingMode(value);
    if (result != 0) {
        emit errorOccurred(QStringLiteral("setTeskarmicWorkingMode(%1) 失败，ret=%2，hr=%3")
                               .arg(value)
                               .arg(result)
                               .arg(lastHresult()));
    }
}

// The format needs two places: %1 takes the return value and %2 the library's last error.
void WasapiLoopbackCapture::sendVolume(int percent, const char* failureFormat) {
    if (!ensureLibrary()) {
        return;
    }
    const int result = binding_.exports().changeMicVolume(percent);
    if (result != 0) {
        emit errorOccurred(QString::fromUtf8(failureFormat).arg(result).arg(lastHresult()));
    }
}

void WasapiLoopbackCapture::setCaptureMicrophoneVolume(float gain) {
    // NaN and infinities fall back to the neutral gain 1.0, negative gains become 0, and 3.0 is
    // the ceiling. The check has to come first, as lround() has no usable result for such values.
    double value = std::isfinite(gain) ? static_cast<double>(gain) : 1.0;
    value = value > 0.0 ? std::min(value, 3.0) : 0.0;
    volumeMilli_ = static_cast<int>(std::lround(value * 1000.0));
    if (muted_.load()) {
        return;  // kept for the unmute
    }
    // The gain is stored in thousandths and sent in whole percent, cut off rather than rounded:
    // 1.25 is stored as 1250 and sent as 125, while 0.999 is stored as 999 and sent as 99.
    sendVolume(volumeMilli_ / 10, "changeMicVolume 失败，ret=%1，hr=%2");
}

void WasapiLoopbackCapture::onSetMicrophoneNoiseReduction(int value) {
    const int clamped = std::clamp(value, 0, 300);
    // Maps 0 to 300 onto the library's 0 to 100, rounding to the nearest level: 200 becomes 66.7
    // and is sent as 67.
    const int level = std::clamp(static_cast<int>(std::lround(clamped / 3.0)), 0, 100);
    if (!ensureLibrary()) {
        return;
    }
    const int result = binding_.exports().changeMicNoise(level);
    if (result != 0) {
        emit errorOccurred(
            QStringLiteral("changeMicNoise 失败，ret=%1，hr=%2").arg(result).arg(lastHresult()));
    }
}

void WasapiLoopbackCapture::onMuteCaptureMicrophoneVoice() {
    // The exchange sets the flag and tells whether it was set already, so a repeated mute sends
    // nothing.
    if (muted_.exchange(true)) {
        return;
    }
    sendVolume(0, "静音麦克风失败，ret=%1，hr=%2");
}

void WasapiLoopbackCapture::onUnmuteCaptureMicrophoneVoice() {
    if (!muted_.exchange(false)) {
        return;
    }
    // Sends the latest stored volume, which may have been set while muted.
    sendVolume(volumeMilli_ / 10, "恢复麦克风音量失败，ret=%1，hr=%2");
}

}  // namespace media
