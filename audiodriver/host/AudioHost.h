#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/portdriver/DeviceHost.h"
#include "platform/portdriver/KsTypes.h"

// The program side that plays the system's audio stack for the driver
// library: loads it, starts its device, lists what it offers, records the
// virtual microphone's capture stream and renders to the virtual speaker.
//
// Threads: the calling thread drives everything; the driver's streams run
// their own timers and the bridge thread.
namespace audiodriver::host {

namespace pd = platform::portdriver;

struct StreamFormat {
    std::string name;  // "48k16", "44k16", "96k24", "48kf", ...
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    bool isFloat = false;
};

// The formats the command line accepts.
bool parseFormat(const std::string& text, StreamFormat* format);
pd::KsDataFormatWaveFormatExtensible makeDataFormat(const StreamFormat& format,
                                                    std::uint16_t channels = 2);

class AudioHost {
public:
    AudioHost() = default;
    ~AudioHost();  // stops the device, unloads and closes the library
    AudioHost(const AudioHost&) = delete;
    AudioHost& operator=(const AudioHost&) = delete;

    // Loads the library, runs its entry point, adds and starts the device.
    bool start(const std::string& libraryPath, std::string* error);
    // Removal, unload and close; returns the pool blocks still allocated
    // afterwards (0 when the driver gave back everything).
    std::size_t stop();

    void list(std::FILE* out) const;
    // Records `seconds` of capture in `format` to a WAV file.
    bool record(const StreamFormat& format, double seconds, const std::string& wavPath,
                std::string* error);
    // Runs the virtual microphone's capture stream in `format` and hands
    // every whole packet to `consume` (false from it ends the capture),
    // until `stop` or `givenUp` says so. False with *error when the stream
    // could not be opened.
    using PacketConsumer = std::function<bool(const std::uint8_t* bytes, std::uint32_t count)>;
    // `packets`: 10 ms packets in the stream's cyclic buffer (how late the
    // reader may come without losing sound).
    bool capture(const StreamFormat& format, const PacketConsumer& consume,
                 const std::atomic<bool>& stop, std::string* error,
                 const std::function<bool()>& givenUp = {}, std::uint32_t packets = 4);
    // Plays a sine of `frequencyHz` into the virtual speaker for `seconds`.
    bool render(const StreamFormat& format, double seconds, double frequencyHz, std::string* error);

    pd::DeviceHost& device() { return device_; }

private:
    void* library_ = nullptr;
    pd::DeviceHost device_;
    bool started_ = false;
};

}  // namespace audiodriver::host
