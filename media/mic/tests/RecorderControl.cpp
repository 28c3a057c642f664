/*
 * Drives the recorder library from a test by looking up its control exports by name and calling
 * them through typed function pointers. The names and signatures written here have to match the
 * recorder's definitions by hand, since a lookup by string gives the compiler nothing to check.
 * Check valid() first, because the other non-static methods use library_ without testing it.
 */
#include "media/mic/tests/RecorderControl.h"

#include <sstream>

#include "platform/dl/ModulePath.h"

namespace media::test {

std::string RecorderControl::libraryPath(bool partial) {
    return platform::executableFolder() +
           (partial ? "/mic-recorder-partial/libMorvaneMic.so" : "/mic-recorder/libMorvaneMic.so");
}

RecorderControl::RecorderControl() {
    library_ = platform::DynamicLibrary::load(libraryPath()).library;
}

void RecorderControl::reset() {
    library_->function<void (*)()>("micRecorderReset")();
}

void RecorderControl::setResult(const std::string& exportName, int result, int hresult) {
    library_->function<void (*)(const char*, int, int)>("micRecorderSetResult")(exportName.c_str(),
                                                                                result, hresult);
}

// The first pass, with a null buffer, only asks for the length. The second needs one byte more for
// the closing zero, which the resize then drops: two calls logged as "a" and "b" give length 4, a
// 5-byte buffer and two lines.
std::vector<std::string> RecorderControl::calls() const {
    auto log = library_->function<int (*)(char*, int)>("micRecorderCallLog");
    const int length = log(nullptr, 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    log(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::int64_t RecorderControl::pcmBytes() const {
    return library_->function<long long (*)()>("micRecorderPcmBytes")();
}

// The size is fixed by the first query, so bytes pushed between the two calls are left out.
std::vector<std::int16_t> RecorderControl::pcm() const {
    const std::int64_t bytes = pcmBytes();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes / 2));
    library_->function<long long (*)(void*, long long, long long)>("micRecorderCopyPcm")(
        samples.data(), 0, static_cast<long long>(samples.size() * 2));
    return samples;
}

std::int64_t RecorderControl::pushCount() const {
    return library_->function<long long (*)()>("micRecorderPushCount")();
}

void RecorderControl::setGate(bool closed) {
    library_->function<void (*)(int)>("micRecorderSetGate")(closed ? 1 : 0);
}

int RecorderControl::gateWaiters() const {
    return library_->function<int (*)()>("micRecorderGateWaiters")();
}

}  // namespace media::test
