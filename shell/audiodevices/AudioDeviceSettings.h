#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "media/mic/WasapiLoopbackCapture.h"
#include "shell/audiodevices/CaptureEndpointLister.h"

namespace media {
class SourcePcmBridge;
}  // namespace media

// The main window's microphone side: the list of physical microphones (active
// capture endpoints without the product's own virtual ones), the user's
// choice, microphone volume, noise suppression and scene mode, handed on to
// the physical-microphone controller (and so to the microphone library) and to
// the live-stream audio capture; and the start of the cast's feed into the
// virtual microphone.
//
// The settings and preview windows write micIndex / micVolume / noiseVolume
// here and then reach the slots through the event hub; the shell connects
// microphoneListRefreshed to the hub's refresh signal.
//
// Threads: GUI thread only.
namespace shell {

// True when `name` belongs to one of the product's own virtual audio
// endpoints ("teskar", "ozra", "Qorvith" in any letter case).
bool isOwnVirtualEndpointName(const QString& name);

// Lists the accepted endpoints into the present outputs (cleared first).
// Returns whether one was found; `listRead` tells whether the collection could
// be read at all.
bool enumerateCaptureEndpoints(CaptureEndpointLister& lister, QStringList* names, QStringList* ids,
                               bool* listRead);

class AudioDeviceSettings : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        std::unique_ptr<CaptureEndpointLister> lister;  // null: the platform's
        // Creates the controller (parent: the given object); null: the
        // default controller on the library beside the executable.
        std::function<media::WasapiLoopbackCapture*(QObject* parent)> makeController;
        media::SourcePcmBridge* bridge = nullptr;  // null: the process-wide bridge
        // LocalMediaRtmpAudioCapture::setMicrophoneDeviceId (empty: none).
        std::function<void(const std::wstring& endpointId)> setLiveStreamMicrophone;
        // Writes one integer settings value ("CacheInfo/micIndex", ...).
        std::function<void(const QString& key, int value)> writeSetting;
        std::function<void()> syncSettings;
        // Where the program keeps the shared microphone values, so that the
        // settings file, the windows and this object work on one variable
        // each; a null pointer: this object's own.
        int* micIndex = nullptr;
        int* micVolume = nullptr;
        int* noiseVolume = nullptr;
        int* audioSceneMode = nullptr;
        // The speaker level the user chose ("CacheInfo/speakerVolume"), which
        // the writer stores; not the players' live level, which may be a
        // level the user only tried during a cast.
        int* speakerVolume = nullptr;
    };

    explicit AudioDeviceSettings(Dependencies dependencies, QObject* parent = nullptr);
    ~AudioDeviceSettings() override;

    // Process-wide values read and written by the windows.
    const QStringList& microphoneNames() const { return microphoneNames_; }
    const QStringList& microphoneIds() const { return microphoneIds_; }
    int micIndex() const { return *micIndex_; }
    void setMicIndex(int index) { *micIndex_ = index; }
    int micVolume() const { return *micVolume_; }
    void setMicVolume(int value) { *micVolume_ = value; }
    int noiseVolume() const { return *noiseVolume_; }
    void setNoiseVolume(int value) { *noiseVolume_ = value; }
    int audioSceneMode() const { return *audioSceneMode_; }
    void setAudioSceneMode(int mode) { *audioSceneMode_ = mode; }
    bool hasPhysicalMicrophone() const { return hasPhysicalMicrophone_; }
    media::WasapiLoopbackCapture* loopbackCapture() const { return loopbackCapture_; }

    // Creates the controller and fills the lists.
    void startLoopbackCapture();
    // The two halves of it: the controller object with its error log
    // (main-window construction), and its first calls with the microphone
    // list (once the window's first picture is out: the first call loads the
    // microphone library, and listing asks the sound system). A slot called
    // in between loads the library itself.
    void createController();
    void startController();
    // Cast end: stops the cast's feed into the virtual microphone.
    void stopSourcePcmToVirtualMic();
    // Shutdown: stops the bridge, forgets the controller, disables the
    // physical microphone and deletes the controller.
    void shutdown();

signals:
    void microphoneListRefreshed();

public slots:
    void refreshMicrophones();
    void onSetWasMicIndex(int tmpIndex);
    // The microphone gain (slider * 3 / 100), handed on unchanged.
    void onSetWasMicVolume(float tmpVolume);
    void onSetWasMicNoise(int tmpValue);
    void onWriteMicSpeakerSetting();
    // At every cast start: applies the stored choice and levels, then starts
    // the bridge.
    void startSourcePcmToVirtualMic();

private:
    media::SourcePcmBridge& bridge();

    Dependencies deps_;
    QStringList microphoneNames_;
    QStringList microphoneIds_;
    // Own storage, used when the dependencies name none.
    int ownMicIndex_ = 0;
    int ownMicVolume_ = 50;
    int ownNoiseVolume_ = 50;
    int ownAudioSceneMode_ = 0;
    int ownSpeakerVolume_ = 50;
    // The values in use: the program's or the own ones above.
    int* micIndex_;
    int* micVolume_;
    int* noiseVolume_;
    int* audioSceneMode_;
    int* speakerVolume_;
    bool hasPhysicalMicrophone_ = false;
    QPointer<media::WasapiLoopbackCapture> loopbackCapture_;
};

}  // namespace shell
