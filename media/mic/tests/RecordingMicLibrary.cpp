// A stand-in for the microphone library used by the binding, bridge and
// controller tests: it exports the same 21 functions, records every call and
// keeps the pushed system-audio PCM, and lets the test choose results and
// hold a push back (a gate). Built once complete and once without the last
// required export (RECORDER_OMIT_LAST_ERROR). The sound CPU benchmark builds
// it with RECORDER_COUNT_ONLY: pushes are counted, not kept (a sink whose
// own cost is not the sound road's).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Has to stand before the include, since a header can only react to a macro that is defined when
// it is read.
#define MORVANE_MIC_BUILDING 1
#include "vmic/MorvaneMicApi.h"

// C linkage keeps the names unmangled, so a test can look them up as plain strings; default
// visibility exports them even in a build that hides symbols.
#define RECORDER_API extern "C" __attribute__((visibility("default")))

namespace {

// The state behind all exports. Each field is used under `mutex`, and `changed` is signalled when
// the gate is set, a caller starts to wait at it, or a push is accepted.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> calls;
    std::vector<unsigned char> pcm;
    std::vector<long long> pushTimesNs;  // steady clock at each accepted push
    long long pushes = 0;
    bool gateClosed = false;
    int gateWaiters = 0;                                 // callers held by the closed gate now
    std::map<std::string, std::pair<int, int>> results;  // name -> (result, hresult)
};

// Built on first use; the language makes that initialisation thread-safe, so the first calls may
// come from several threads at once.
Recorder& recorder() {
    static Recorder r;
    return r;
}

// Kept per thread and so outside the mutex: a caller reads the code of its own last call, even if
// another thread fails in between.
thread_local int lastHresult = 0;

// Records `call` and returns the scripted result of `name` (0 by default).
int record(const char* name, const std::string& call) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // Logged before the result is looked up, so calls scripted to fail appear in the log too.
    r.calls.push_back(call);
    const auto it = r.results.find(name);
    if (it == r.results.end()) {
        // Success clears the code, so that an earlier failure on this thread does not linger.
        lastHresult = 0;
        return 0;
    }
    lastHresult = it->second.second;
    return it->second.first;
}

// The log line is the name with its argument, such as "changeMicNoise(5)"; tests compare whole
// lines with it.
int recordInt(const char* name, int value) {
    return record(name, std::string(name) + "(" + std::to_string(value) + ")");
}

// Common body of the two PCM exports. Pushes do not enter the call log; they are counted, and only
// when accepted: a bad argument or a scripted result returns before the gate, the copy and the
// count.
int push(const char* name, const void* pcm, int bytes) {
    if (pcm == nullptr || bytes < 4) {
        lastHresult = MicHrInvalidArg;
        return MicResultInvalidArgument;
    }
    Recorder& r = recorder();
    std::unique_lock lock(r.mutex);
    const auto it = r.results.find(name);
    // The entry's presence decides, not its value: a scripted result of 0 also returns here and
    // keeps no PCM.
    if (it != r.results.end()) {
        lastHresult = it->second.second;
        return it->second.first;
    }
    // A closed gate holds the caller (bounded) until the test opens it.
    if (r.gateClosed) {
        ++r.gateWaiters;
        r.changed.notify_all();
        // Waiting releases the mutex, so the test can read gateWaiters and open the gate
        // meanwhile. If nobody opens it within 5 seconds, the push goes on as an accepted one.
        r.changed.wait_for(lock, std::chrono::seconds(5), [&] { return !r.gateClosed; });
        --r.gateWaiters;
    }
#ifndef RECORDER_COUNT_ONLY
    const auto* bytesIn = static_cast<const unsigned char*>(pcm);
    // Keeps whole 4-byte frames (two 16-bit samples) only: a push of 10 bytes stores 8.
    r.pcm.insert(r.pcm.end(), bytesIn, bytesIn + (bytes & ~3));
    r.pushTimesNs.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
#endif
    // Counted under the same lock as the copy, so a test that sees the new count also finds the
    // PCM.
    ++r.pushes;
    r.changed.notify_all();
    lastHresult = 0;
    return 0;
}

}  // namespace

MORVANE_MIC_API int setRealMicIndex(int index) {
    return recordInt("setRealMicIndex", index);
}
// The text argument is not recorded, and the log line is the bare name without parentheses.
MORVANE_MIC_API int setVideoMaterial(const wchar_t*) {
    return record("setVideoMaterial", "setVideoMaterial");
}
MORVANE_MIC_API int startMorvaneMic(int on) {
    return recordInt("startMorvaneMic", on);
}
MORVANE_MIC_API int changeMicVolume(int percent) {
    return recordInt("changeMicVolume", percent);
}
MORVANE_MIC_API int changeMicNoise(int level) {
    return recordInt("changeMicNoise", level);
}
MORVANE_MIC_API int changeVideoMaterialVolume(int percent) {
    return recordInt("changeVideoMaterialVolume", percent);
}
MORVANE_MIC_API int setTeskarmicWorkingMode(int mode) {
    return recordInt("setTeskarmicWorkingMode", mode);
}
MORVANE_MIC_API int setTeskarmicDeviceName(const wchar_t*) {
    return record("setTeskarmicDeviceName", "setTeskarmicDeviceName");
}
MORVANE_MIC_API int getTeskarmicDeviceName(wchar_t* buffer, int capacity) {
    if (buffer != nullptr && capacity > 0) {
        // Gives the caller a terminated, empty name whatever result is scripted.
        buffer[0] = L'\0';
    }
    return record("getTeskarmicDeviceName", "getTeskarmicDeviceName");
}
MORVANE_MIC_API int setTeskarmicMonitorEnabled(int enabled) {
    return recordInt("setTeskarmicMonitorEnabled", enabled);
}
MORVANE_MIC_API int startMorvaneSpeaker(int on) {
    return recordInt("startMorvaneSpeaker", on);
}
MORVANE_MIC_API int changeSpeakerVolume(int percent) {
    return recordInt("changeSpeakerVolume", percent);
}
MORVANE_MIC_API int startPcmPlaying(int on) {
    return recordInt("startPcmPlaying", on);
}
MORVANE_MIC_API int playPcmToMorvaneMic(const void* pcm, int bytes) {
    return push("playPcmToMorvaneMic", pcm, bytes);
}
MORVANE_MIC_API int changePcmVolume(int percent) {
    return recordInt("changePcmVolume", percent);
}
MORVANE_MIC_API int startSystemAudioPlaying(int on) {
    return recordInt("startSystemAudioPlaying", on);
}
MORVANE_MIC_API int playSystemAudioToMorvaneMic(const void* pcm, int bytes) {
    return push("playSystemAudioToMorvaneMic", pcm, bytes);
}
#ifndef RECORDER_OMIT_LAST_ERROR
// Neither logged nor changing the code, so asking for it leaves the recorded call sequence alone.
MORVANE_MIC_API int morvaneMicGetLastError() {
    return lastHresult;
}
#endif
MORVANE_MIC_API int morvaneMicFlushPcm() {
    return record("morvaneMicFlushPcm", "morvaneMicFlushPcm()");
}
MORVANE_MIC_API int morvaneMicGetBufferedMs() {
    return record("morvaneMicGetBufferedMs", "morvaneMicGetBufferedMs()");
}
MORVANE_MIC_API int morvaneMicGetPcmQueueState(MicPcmQueueState*, int) {
    return record("morvaneMicGetPcmQueueState", "morvaneMicGetPcmQueueState()");
}

// Test controls.
RECORDER_API void micRecorderReset() {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    r.calls.clear();
    r.pcm.clear();
    r.pushTimesNs.clear();
    r.pushes = 0;
    // With the notify below this frees a push still held, which then counts towards the new run.
    // gateWaiters is not zeroed, because each held caller takes itself off on waking and the count
    // would go negative.
    r.gateClosed = false;
    r.results.clear();
    r.changed.notify_all();
}

RECORDER_API void micRecorderSetResult(const char* name, int result, int hresult) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // Replaces an earlier entry for the name and holds for each later call of it until a reset.
    r.results[name] = {result, hresult};
}

// The calls so far, one per line; returns the text's full length.
RECORDER_API int micRecorderCallLog(char* buffer, int capacity) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    std::string text;
    for (const auto& call : r.calls) {
        text += call + "\n";
    }
    if (buffer != nullptr && capacity > 0) {
        // One byte is reserved for the closing zero: 10 characters into a buffer of 5 give 4
        // characters and the zero, while the return value is still 10.
        const auto n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(text.size());
}

RECORDER_API long long micRecorderPcmBytes() {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    return static_cast<long long>(r.pcm.size());
}

RECORDER_API long long micRecorderCopyPcm(void* destination, long long offset, long long bytes) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    // Also covers an empty recording, where even offset 0 is past the end.
    if (offset < 0 || static_cast<std::size_t>(offset) >= r.pcm.size()) {
        return 0;
    }
    // The request is cut to what is stored: with 100 bytes kept, offset 90 and a request for 20
    // copies 10.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(bytes),
                                         r.pcm.size() - static_cast<std::size_t>(offset));
    std::memcpy(destination, r.pcm.data() + offset, n);
    return static_cast<long long>(n);
}

RECORDER_API long long micRecorderPushCount() {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    return r.pushes;
}

// Opening wakes all held callers at once; closing holds only pushes that reach the gate
// afterwards.
RECORDER_API void micRecorderSetGate(int closed) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    r.gateClosed = closed != 0;
    r.changed.notify_all();
}

// Steady-clock arrival times of the accepted pushes (nanoseconds), oldest
// first; returns how many there are.
RECORDER_API int micRecorderGateWaiters() {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    return r.gateWaiters;
}

// Returns the number stored, not the number copied, so a call with a null `out` asks for the size.
// A negative capacity counts as 0.
RECORDER_API int micRecorderPushTimes(long long* out, int capacity) {
    Recorder& r = recorder();
    std::lock_guard lock(r.mutex);
    const auto n = std::min<std::size_t>(r.pushTimesNs.size(),
                                         static_cast<std::size_t>(std::max(capacity, 0)));
    if (out != nullptr) {
        std::copy(r.pushTimesNs.begin(), r.pushTimesNs.begin() + static_cast<std::ptrdiff_t>(n),
                  out);
    }
    return static_cast<int>(r.pushTimesNs.size());
}
