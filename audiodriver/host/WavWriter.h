#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Writes a RIFF/WAVE file of integer PCM or 32-bit float frames; the sizes
// in the header are filled in by close().
namespace audiodriver::host {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, std::uint32_t sampleRate, std::uint16_t channels,
              std::uint16_t bitsPerSample, bool isFloat);
    bool write(const void* bytes, std::size_t count);
    bool close();
    std::uint64_t dataBytes() const { return dataBytes_; }

private:
    std::FILE* file_ = nullptr;
    std::uint64_t dataBytes_ = 0;
};

}  // namespace audiodriver::host
