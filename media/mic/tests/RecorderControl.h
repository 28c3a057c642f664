#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dl/DynamicLibrary.h"

// Test-side handle on the recording stand-in of the microphone library: the
// same loaded copy the code under test binds, reached through its control
// exports.
namespace media::test {

class RecorderControl {
public:
    // Folder "mic-recorder" (or "mic-recorder-partial") beside the test.
    static std::string libraryPath(bool partial = false);

    RecorderControl();
    bool valid() const { return library_ != nullptr; }

    void reset();
    void setResult(const std::string& exportName, int result, int hresult);
    std::vector<std::string> calls() const;
    std::vector<std::int16_t> pcm() const;
    std::int64_t pcmBytes() const;
    std::int64_t pushCount() const;
    void setGate(bool closed);
    // Callers held by the closed gate now.
    int gateWaiters() const;

private:
    std::unique_ptr<platform::DynamicLibrary> library_;
};

}  // namespace media::test
