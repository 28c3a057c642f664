// The 21 exported functions of libMorvaneMic.so. Each forwards to the one
// process-wide MicEngine, built by the first export call and destroyed when
// the library is unloaded (or the process ends), which switches the
// microphone off and joins every thread. No exception leaves an export.

#include <mutex>
#include <shared_mutex>

#include "vmic/MorvaneMicApi.h"
#include "vmic/engine/MicEngine.h"

namespace {

std::once_flag engineOnce;
// Exports hold the gate shared; the teardown takes it exclusively, so the
// engine is never destroyed under a running export.
std::shared_mutex gate;
vmic::MicEngine* engineInstance = nullptr;  // written once, under engineOnce
bool tornDown = false;                      // guarded by gate

vmic::MicEngine* engine() {
    std::call_once(engineOnce, [] { engineInstance = new vmic::MicEngine(); });
    return engineInstance;
}

template <typename Call>
int guarded(Call call) {
    try {
        std::shared_lock lock(gate);
        if (tornDown) {
            vmic::MicEngine::setLastError(vmic::kUnexpected);
            return MicResultFailed;
        }
        return call(*engine());
    } catch (...) {
        vmic::MicEngine::setLastError(vmic::kFail);
        return MicResultFailed;
    }
}

// Library unload (dlclose) and process end: switch the microphone off, then
// tear the engine down; afterwards no thread of the library runs. (At process
// end this also stops the threads before the library's own statics go.)
__attribute__((destructor)) void unloadMorvaneMic() {
    try {
        std::unique_lock lock(gate);
        tornDown = true;
        vmic::MicEngine* instance = engineInstance;
        engineInstance = nullptr;
        if (instance != nullptr) {
            instance->startMic(0);
            delete instance;
        }
    } catch (...) {
    }
}

}  // namespace

int setRealMicIndex(int index) {
    return guarded([&](vmic::MicEngine& e) { return e.setRealMicIndex(index); });
}
int setVideoMaterial(const wchar_t* path) {
    return guarded([&](vmic::MicEngine& e) { return e.setVideoMaterial(path); });
}
int startMorvaneMic(int on) {
    return guarded([&](vmic::MicEngine& e) { return e.startMic(on); });
}
int changeMicVolume(int percent) {
    return guarded([&](vmic::MicEngine& e) { return e.changeMicVolume(percent); });
}
int changeMicNoise(int level) {
    return guarded([&](vmic::MicEngine& e) { return e.changeMicNoise(level); });
}
int changeVideoMaterialVolume(int percent) {
    return guarded([&](vmic::MicEngine& e) { return e.changeVideoMaterialVolume(percent); });
}
int setTeskarmicWorkingMode(int mode) {
    return guarded([&](vmic::MicEngine& e) { return e.setWorkingMode(mode); });
}
int setTeskarmicDeviceName(const wchar_t* name) {
    return guarded([&](vmic::MicEngine& e) { return e.setDeviceName(name); });
}
int getTeskarmicDeviceName(wchar_t* buffer, int capacity) {
    return guarded([&](vmic::MicEngine& e) { return e.getDeviceName(buffer, capacity); });
}
int setTeskarmicMonitorEnabled(int enabled) {
    return guarded([&](vmic::MicEngine& e) { return e.setMonitorEnabled(enabled); });
}
int startMorvaneSpeaker(int on) {
    return guarded([&](vmic::MicEngine& e) { return e.startSpeaker(on); });
}
int changeSpeakerVolume(int percent) {
    return guarded([&](vmic::MicEngine& e) { return e.changeSpeakerVolume(percent); });
}
int startPcmPlaying(int on) {
    return guarded([&](vmic::MicEngine& e) { return e.startPcmPlaying(on); });
}
int playPcmToMorvaneMic(const void* pcm, int bytes) {
    return guarded([&](vmic::MicEngine& e) { return e.playPcm(pcm, bytes); });
}
int changePcmVolume(int percent) {
    return guarded([&](vmic::MicEngine& e) { return e.changePcmVolume(percent); });
}
int startSystemAudioPlaying(int on) {
    return guarded([&](vmic::MicEngine& e) { return e.startSystemAudioPlaying(on); });
}
int playSystemAudioToMorvaneMic(const void* pcm, int bytes) {
    return guarded([&](vmic::MicEngine& e) { return e.playSystemAudio(pcm, bytes); });
}
int morvaneMicGetLastError() {
    return vmic::MicEngine::lastError();
}
int morvaneMicFlushPcm() {
    return guarded([&](vmic::MicEngine& e) { return e.flushPcm(); });
}
int morvaneMicGetBufferedMs() {
    return guarded([&](vmic::MicEngine& e) { return e.getBufferedMs(); });
}
int morvaneMicGetPcmQueueState(MicPcmQueueState* out, int size) {
    return guarded([&](vmic::MicEngine& e) { return e.getPcmQueueState(out, size); });
}
