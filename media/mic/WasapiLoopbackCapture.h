#pragma once

#include <atomic>
#include <memory>
#include <string>

#include <QtCore/QString>
#include <QtCore/QThread>

#include "media/mic/MicBridgeBinding.h"

namespace platform::audio {
class AudioBackend;
}

// The desktop program's control point for the physical microphone that the
// microphone library mixes into the virtual microphone.
//
// Each slot calls the matching library export through this object's own
// binding (loaded on first need, never unloaded) and reports a failure once on
// errorOccurred. Only the slots and the signal are used; the thread is never
// started.
//
// Threads: slots run on the calling thread (the GUI thread); errorOccurred is
// emitted on it.
namespace media {

class WasapiLoopbackCapture : public QThread {
    Q_OBJECT

public:
    // `libraryPath`: the microphone library (relative to the executable's
    // folder). `backend`: the audio-endpoint layer used to look up a capture
    // endpoint by id (null: the process-wide one).
    explicit WasapiLoopbackCapture(
        QObject* parent = nullptr, std::string libraryPath = kMorvaneMicLibraryName,
        std::shared_ptr<platform::audio::AudioBackend> backend = nullptr);
    ~WasapiLoopbackCapture() override;

    bool isMuted() const { return muted_.load(); }
    int volumeMilli() const { return volumeMilli_; }

signals:
    void errorOccurred(QString error);

public slots:
    void setPhysicalMicrophoneIndex(int index);
    void setPhysicalMicrophoneByDeviceId(QString endpointId);
    void setPhysicalMicrophoneToVirtualMicEnabled(bool enabled);
    void setWorkingMode(int mode);
    // The microphone gain, a factor: 1.0 is unity, clamped to 0..3 (the
    // windows send slider * 3 / 100); a non-finite gain counts as 1.0.
    void setCaptureMicrophoneVolume(float gain);
    // 0..300 (three times the slider value).
    void onSetMicrophoneNoiseReduction(int value);
    void onMuteCaptureMicrophoneVoice();
    void onUnmuteCaptureMicrophoneVoice();

private:
    bool ensureLibrary();
    int lastHresult() const;
    void sendVolume(int percent, const char* failureFormat);

    const std::string libraryPath_;
    std::shared_ptr<platform::audio::AudioBackend> backend_;
    MicBridgeBinding binding_;
    int volumeMilli_ = 1000;  // GUI thread
    std::atomic<bool> muted_{false};
};

}  // namespace media
