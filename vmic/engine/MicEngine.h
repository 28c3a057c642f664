#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/AudioBackend.h"
#include "platform/registry/RegistryStore.h"
#include "vmic/MorvaneMicApi.h"
#include "vmic/engine/HResult.h"
#include "vmic/engine/MixerClock.h"
#include "vmic/mix/SourceRing.h"
#include "vmic/mix/VoiceProcessor.h"
#include "vmic/section/SharedAudioWriter.h"
#include "vmic/sources/CaptureWorker.h"
#include "vmic/sources/MediaFileWorker.h"
#include "vmic/sources/MonitorRenderer.h"

// The microphone library's engine: everything behind the 21 exports.
//
// Data path: the desktop program pushes PCM into pcmRing (the PCM queue) and
// systemAudioRing; the capture worker fills micRing from the real microphone;
// the media-file worker fills materialRing. Every 10 ms the mixer thread
// pulls one 480-frame block from each source (latency and drift control in
// SourceRing), runs the real microphone through the voice processor, mixes
// with a soft clip and writes the block to the microphone section (read by
// the virtual audio driver), to the monitor and, scaled, to the speaker
// section.
//
// Threads: exports run on any caller thread; the mixer thread "mix-10ms";
// the capture ("mic-capture"), media ("mic-media") and monitor
// ("mic-monitor") threads of the workers.
// Lock order: controlMutex_ before apiMutex_ before any ring's own lock.
// The four start exports take both; the setters that touch workers or
// sections take apiMutex_ only; volume setters take none (atomics); push
// exports take only the target ring's lock. The mixer takes apiMutex_ for
// its write phase, and for the whole tick while the PCM queue is the main
// source. Nothing is called out while a ring lock is held.
namespace vmic {

struct MicEngineOptions {
    std::shared_ptr<MixerClock> clock;                     // null: SteadyMixerClock
    std::shared_ptr<platform::audio::AudioBackend> audio;  // null: the process default
    // The device database; null: RegistryStore::fromEnvironment() per call.
    std::function<platform::RegistryStore()> registry;
};

class MicEngine {
public:
    explicit MicEngine(MicEngineOptions options = {});
    ~MicEngine();
    MicEngine(const MicEngine&) = delete;
    MicEngine& operator=(const MicEngine&) = delete;
    MicEngine(MicEngine&&) = delete;
    MicEngine& operator=(MicEngine&&) = delete;

    // The exports (MicResultCode results; each leaves the calling thread's
    // last error, see lastError()).
    int changeMicNoise(int level);
    int changeMicVolume(int percent);
    int changePcmVolume(int percent);
    int changeSpeakerVolume(int percent);
    int changeVideoMaterialVolume(int percent);
    int getDeviceName(wchar_t* buffer, int capacity);
    int setDeviceName(const wchar_t* name);
    int playPcm(const void* pcm, int bytes);
    int playSystemAudio(const void* pcm, int bytes);
    int setRealMicIndex(int index);
    int setMonitorEnabled(int enabled);
    int setWorkingMode(int mode);
    int setVideoMaterial(const wchar_t* path);
    int startMic(int on);
    int startPcmPlaying(int on);
    int startSystemAudioPlaying(int on);
    int startSpeaker(int on);
    int flushPcm();
    int getBufferedMs();
    int getPcmQueueState(MicPcmQueueState* out, int size);

    // The calling thread's last HRESULT (per thread, shared by all engines).
    static HResult lastError();
    static void setLastError(HResult value);

    // Observation for tests and diagnostics.
    bool mixerRunning() const { return mixerRunning_.load(); }
    std::uint64_t ticksDone() const { return ticksDoneObserved_.load(); }
    std::uint64_t blocksWritten() const { return blocksWritten_.load(); }
    int micVolume() const { return micVolume_.load(); }
    int noiseLevel() const { return noiseLevel_.load(); }
    int realMicIndex() const { return realMicIndex_.load(); }
    bool micSectionOpen();
    bool speakerSectionOpen();
    bool captureRunning() const { return capture_.running(); }
    bool materialRunning() const { return media_.running(); }
    bool monitorRunning() const { return monitor_.running(); }
    std::uint32_t flushCount() const { return flushCounter_.load(); }

private:
    enum class Source { Mic, Pcm, SystemAudio };

    int startSource(Source source, int on);
    // Under both locks. False when the mixer thread could not be created.
    bool startMixer();
    // Under both locks; may release apiMutex_ (exactly once).
    void applyStopRule(std::unique_lock<std::mutex>& api);
    void mixerMain();

    std::shared_ptr<MixerClock> clock_;
    std::shared_ptr<platform::audio::AudioBackend> audio_;
    std::function<platform::RegistryStore()> registry_;

    std::mutex controlMutex_;  // serialises the four start exports
    std::mutex apiMutex_;      // sources, sections, workers, the mixer's write phase

    // Settings (atomics, read by the mixer once per tick).
    std::atomic<int> realMicIndex_{-1};
    std::atomic<int> micVolume_{100};
    std::atomic<int> noiseLevel_{0};
    std::atomic<int> workingMode_{0};
    std::atomic<int> materialVolume_{100};
    std::atomic<int> speakerSectionVolume_{100};
    std::atomic<int> pcmVolume_{100};
    std::atomic<bool> pcmPlaying_{false};
    std::atomic<bool> systemAudioPlaying_{false};
    std::atomic<bool> mixerRunning_{false};
    std::atomic<bool> mixerStop_{false};
    std::atomic<std::uint32_t> flushCounter_{0};
    std::atomic<std::uint64_t> ticksDoneObserved_{0};
    std::atomic<std::uint64_t> blocksWritten_{0};

    // Guarded by apiMutex_:
    std::string materialPath_;  // UTF-8; empty = none
    bool flushResetPending_ = false;
    bool micOn_ = false;
    bool speakerOn_ = false;
    bool pcmOn_ = false;
    bool systemAudioOn_ = false;
    std::thread mixerThread_;
    SharedAudioWriter micSection_{SharedAudioWriter::Kind::Microphone};
    SharedAudioWriter speakerSection_{SharedAudioWriter::Kind::Speaker};
    CaptureWorker capture_;
    MediaFileWorker media_;
    VoiceProcessor voice_;  // mixer thread while it runs
    MonitorRenderer monitor_;

    // Each has its own lock.
    SourceRing micRing_;
    SourceRing materialRing_;
    SourceRing pcmRing_;
    SourceRing systemAudioRing_;
};

}  // namespace vmic
