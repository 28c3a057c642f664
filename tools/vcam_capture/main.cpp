// vcam_capture: a capture client that opens a camera the way a video-call
// program does.
//
//   vcam_capture --list
//   vcam_capture --caps [--device NAME]
//   vcam_capture [--device NAME] [--format N | --media-type N] [--size WxH]
//                [--count N] [--y4m FILE] [--raw FILE] [--print-samples]
//                [--timeout-ms MS] [--interval N]
//
// Devices come from the video-input category of the registry; the chosen
// one is created by its class id. --format takes capability N of the
// stream configuration (set with setFormat, then connected), --media-type
// the pin's media type at position N; --size asks for another picture size
// (connected directly), --interval another frame interval in 100-ns units
// (connected directly). N samples are pulled and written; --print-samples
// prints for each: index, start and stop time, length, buffer size, sync
// point and the monotonic clock at its arrival in microseconds.
//
// Exit codes: 0 done, 2 bad arguments, 3 no such device, 4 the device
// could not be created, 5 no format could be negotiated, 6 fewer samples
// than asked before the time-out, 7 the output could not be written.
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/com/ClassActivation.h"
#include "platform/dshow/CaptureSink.h"
#include "platform/dshow/FilterMapper.h"
#include "platform/dshow/Interfaces.h"
#include "tools/vcam_capture/CaptureWriter.h"

namespace {

namespace com = platform::com;
namespace dshow = platform::dshow;
using com::ComPtr;

constexpr int kExitArgs = 2;
constexpr int kExitNoDevice = 3;
constexpr int kExitCreate = 4;
constexpr int kExitNegotiate = 5;
constexpr int kExitShort = 6;
constexpr int kExitWrite = 7;

// The defaults double as "not asked": mediaType -1 leaves the choice to format, and a zero width
// or interval keeps the value of the chosen type.
struct Options {
    bool list = false;
    bool caps = false;
    std::string device;
    int format = 0;
    int mediaType = -1;
    int width = 0;
    int height = 0;
    int count = 10;
    std::string y4m;
    std::string raw;
    bool printSamples = false;
    int timeoutMs = 20000;
    int interval = 0;
};

// Accepts only text that is a number to its last character, so "12x" and "" fail. The limits of
// plus and minus 1000000000 fit an int, which keeps the later cast exact; *out is untouched on
// failure.
bool parseInt(const char* text, int* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < -1000000000 || value > 1000000000) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

// Returns false at the first unknown option, missing value or rejected number; o may then be
// partly filled. When an option is repeated, the last value stays.
bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument and moves i past it, or gives null at the end. It stands
        // after && in each test, so it runs only for the option that matched; with no value left,
        // the chain falls through to the final else and parsing fails.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* value = nullptr;
        if (arg == "--list") {
            o.list = true;
        } else if (arg == "--caps") {
            o.caps = true;
        } else if (arg == "--print-samples") {
            o.printSamples = true;
        } else if (arg == "--device" && (value = next()) != nullptr) {
            o.device = value;
        } else if (arg == "--format" && (value = next()) != nullptr) {
            if (!parseInt(value, &o.format)) {
                return false;
            }
        } else if (arg == "--media-type" && (value = next()) != nullptr) {
            if (!parseInt(value, &o.mediaType)) {
                return false;
            }
        } else if (arg == "--count" && (value = next()) != nullptr) {
            if (!parseInt(value, &o.count) || o.count < 1) {
                return false;
            }
        } else if (arg == "--timeout-ms" && (value = next()) != nullptr) {
            if (!parseInt(value, &o.timeoutMs) || o.timeoutMs < 1) {
                return false;
            }
        } else if (arg == "--interval" && (value = next()) != nullptr) {
            if (!parseInt(value, &o.interval) || o.interval < 1) {
                return false;
            }
        } else if (arg == "--size" && (value = next()) != nullptr) {
            // Both numbers must be present and positive, because a width of 0 later means that no
            // size was asked for.
            if (std::sscanf(value, "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 ||
                o.height <= 0) {
                return false;
            }
        } else if (arg == "--y4m" && (value = next()) != nullptr) {
            o.y4m = value;
        } else if (arg == "--raw" && (value = next()) != nullptr) {
            o.raw = value;
        } else {
            return false;
        }
    }
    return true;
}

const char* subtypeName(const dshow::MediaType& type) {
    return type.subtype == dshow::kSubtypeYuy2   ? "YUY2"
           : type.subtype == dshow::kSubtypeNv12 ? "NV12"
                                                 : "other";
}

// Prints one line per type, for example "caps 0 640x480 NV12 VIH 333333 460800": size, pixel
// layout, header kind, frame interval in 100-ns units and image bytes. Without a bitmap header,
// the sizes print as 0.
void describe(const char* prefix, const dshow::MediaType& type) {
    const dshow::BitmapInfoHeader* bih = type.bitmapHeader();
    std::printf("%s %dx%d %s %s %" PRId64 " %u\n", prefix, bih != nullptr ? bih->biWidth : 0,
                bih != nullptr ? bih->biHeight : 0, subtypeName(type),
                type.formattype == dshow::kFormatVideoInfo2 ? "VIH2" : "VIH",
                type.averageTimePerFrame(), bih != nullptr ? bih->biSizeImage : 0u);
}

// Gives `type` another picture size.
void resize(dshow::MediaType& type, int width, int height) {
    // bitmapHeader() gives a const pointer; the cast lets the edit go into the format block of the
    // type itself, which is what connect() later receives.
    auto* bih = const_cast<dshow::BitmapInfoHeader*>(type.bitmapHeader());
    if (bih == nullptr) {
        return;
    }
    bih->biWidth = width;
    bih->biHeight = height;
    // Multiplies before dividing, because 12 bits per pixel is not a whole number of bytes: 640 *
    // 480 * 12 / 8 = 460800, while 12 / 8 alone would become 1.
    bih->biSizeImage = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) *
                       bih->biBitCount / 8;
    type.lSampleSize = bih->biSizeImage;
    // Only the second header version carries a picture aspect ratio. Setting it to width and
    // height keeps it in step with the new size, as square pixels.
    if (type.formattype == dshow::kFormatVideoInfo2) {
        auto* vih2 = reinterpret_cast<dshow::VideoInfoHeader2*>(type.format.data());
        vih2->dwPictAspectRatioX = static_cast<std::uint32_t>(width);
        vih2->dwPictAspectRatioY = static_cast<std::uint32_t>(height);
    }
}

}  // namespace

// Picks a device, creates its filter, settles on a media type, opens the outputs, connects a sink
// to the pin and then waits while the sink's callback writes the samples. --list and --caps leave
// early with 0, before any output file is opened.
int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: vcam_capture [--list|--caps] [--device NAME] [--format N | "
                     "--media-type N] [--size WxH] [--count N] [--y4m FILE] [--raw FILE] "
                     "[--print-samples] [--timeout-ms MS] [--interval N]\n");
        return kExitArgs;
    }
    const dshow::FilterMapper mapper;
    const auto devices = mapper.devices(dshow::kCategoryVideoInputDevice);
    // Listing needs only the mapper, so it finishes before the thread is set up for COM and before
    // any filter is created.
    if (o.list) {
        for (const dshow::DeviceInfo& device : devices) {
            std::printf("%s\t%s\n", device.friendlyName.c_str(), device.clsid.toString().c_str());
        }
        return 0;
    }
    const dshow::DeviceInfo* chosen = nullptr;
    for (const dshow::DeviceInfo& device : devices) {
        // Without --device the first entry is taken; otherwise the friendly name has to match
        // exactly. chosen points into devices, which must therefore outlive it.
        if (o.device.empty() || device.friendlyName == o.device) {
            chosen = &device;
            break;
        }
    }
    if (chosen == nullptr) {
        std::fprintf(stderr, "vcam_capture: no video-input device%s%s\n",
                     o.device.empty() ? "" : " named ", o.device.c_str());
        return kExitNoDevice;
    }
    // COM expects a thread to be initialised before it creates objects.
    com::initializeThread();
    ComPtr<dshow::IBaseFilter> filter;
    const com::HResult created =
        com::createInstance(chosen->clsid, nullptr, dshow::kIidBaseFilter, filter.putVoid());
    if (com::failed(created)) {
        std::fprintf(stderr, "vcam_capture: cannot create %s: 0x%08X\n",
                     chosen->friendlyName.c_str(), static_cast<unsigned>(created));
        return kExitCreate;
    }
    ComPtr<dshow::IPin> pin;
    // The camera's output is taken to be pin 0. A filter without that pin, or one whose pin has no
    // stream configuration, ends with the same exit code as a failed creation.
    if (com::failed(filter->pinAt(0, pin.put()))) {
        return kExitCreate;
    }
    auto config = ComPtr<dshow::IAMStreamConfig>::query(pin.get(), dshow::kIidAmStreamConfig);
    if (!config) {
        return kExitCreate;
    }
    int capabilities = 0;
    int capsSize = 0;
    config->getNumberOfCapabilities(&capabilities, &capsSize);
    if (o.caps) {
        std::uint8_t caps[sizeof(dshow::VideoStreamConfigCaps)] = {};
        for (int i = 0; i < capabilities; ++i) {
            dshow::MediaType* type = nullptr;
            if (com::succeeded(config->getStreamCaps(i, &type, caps))) {
                describe(("caps " + std::to_string(i)).c_str(), *type);
                // getStreamCaps() hands over an allocated type, so each successful call needs its
                // own deleteMediaType().
                dshow::deleteMediaType(type);
            }
        }
        for (int position = 0;; ++position) {
            dshow::MediaType type;
            // Compared with kOk rather than tested with succeeded(), so that a success code other
            // than kOk also ends this otherwise endless loop.
            if (pin->mediaTypeAt(position, &type) != com::kOk) {
                break;
            }
            describe(("type " + std::to_string(position)).c_str(), type);
        }
        return 0;
    }

    dshow::MediaType type;
    // --media-type wins when both it and --format are given; with neither, capability 0 is used.
    if (o.mediaType >= 0) {
        if (pin->mediaTypeAt(o.mediaType, &type) != com::kOk) {
            return kExitNegotiate;
        }
    } else {
        std::uint8_t caps[sizeof(dshow::VideoStreamConfigCaps)] = {};
        dshow::MediaType* capsType = nullptr;
        if (com::failed(config->getStreamCaps(o.format, &capsType, caps))) {
            return kExitNegotiate;
        }
        // Taken over before capsType is released; from here on only type is used.
        type = *capsType;
        dshow::deleteMediaType(capsType);
    }
    // The size check keeps the write inside the format block. VideoInfoHeader is used for both
    // header kinds, which relies on AvgTimePerFrame having the same offset in VideoInfoHeader2.
    if (o.interval > 0 && type.format.size() >= sizeof(dshow::VideoInfoHeader)) {
        reinterpret_cast<dshow::VideoInfoHeader*>(type.format.data())->AvgTimePerFrame = o.interval;
    }
    // A type with a changed size or interval skips setFormat() and is first offered to the pin in
    // connect(). An unchanged one is set here, whether it came from --format or --media-type. A
    // refusal in either place gives exit code 5.
    if (o.width > 0 || o.interval > 0) {
        if (o.width > 0) {
            resize(type, o.width, o.height);
        }
    } else if (com::failed(config->setFormat(&type))) {
        return kExitNegotiate;
    }

    const dshow::BitmapInfoHeader* bih = type.bitmapHeader();
    if (bih == nullptr) {
        return kExitNegotiate;
    }
    const int width = bih->biWidth;
    // A negative height marks a top-down bitmap, so -480 still means 480 rows.
    const int height = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
    const bool yuy2 = type.subtype == dshow::kSubtypeYuy2;
    vcamcapture::CaptureWriter writer;
    // The Y4M rate is written as 10000000 over the interval: 333333 units of 100 ns give about 30
    // frames per second. The same value stands in when the type states no interval.
    const std::int64_t interval =
        type.averageTimePerFrame() > 0 ? type.averageTimePerFrame() : 333333;
    if ((!o.y4m.empty() &&
         !writer.openY4m(o.y4m, width, height, yuy2, 10000000, static_cast<int>(interval))) ||
        (!o.raw.empty() && !writer.openRaw(o.raw))) {
        return kExitWrite;
    }

    // Shared between the sink's callback and the waiting loop below. Only the callback changes it,
    // one sample at a time, so a load followed by a store is enough.
    std::atomic<int> received{0};
    std::atomic<bool> writeFailed{false};
    std::mutex printMutex;
    ComPtr<dshow::CaptureSink> sink(dshow::CaptureSink::create(
        nullptr, [&](const dshow::MediaType&, const dshow::CaptureSink::SampleView& view) {
            // Stamped on arrival, before the sample is written out (a
            // reader of the output may hold the write up).
            const auto receivedUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count();
            const int index = received.load();
            // Samples beyond the wanted number are neither written nor counted, so received does
            // not pass o.count.
            if (index >= o.count) {
                return false;
            }
            // A failed write does not stop the capture; the sample still counts, and the failure
            // turns into the exit code at the end.
            if (!writer.write(view.data, static_cast<std::size_t>(view.length))) {
                writeFailed = true;
            }
            if (o.printSamples) {
                std::lock_guard<std::mutex> lock(printMutex);
                std::printf("sample %d %" PRId64 " %" PRId64 " %d %d %d %lld\n", index, view.start,
                            view.stop, view.length, view.bufferSize, view.syncPoint ? 1 : 0,
                            static_cast<long long>(receivedUs));
                // Flushed for each sample so that a program reading through a pipe gets the line
                // at once instead of when the buffer fills.
                std::fflush(stdout);
            }
            // Stored last, after writing and printing: once the main thread sees the full count,
            // the final sample has been dealt with. With a count of 10, the sample with index 9
            // makes the callback return false.
            received = index + 1;
            return index + 1 < o.count;
        }));
    if (const com::HResult hr = pin->connect(sink.get(), &type); com::failed(hr)) {
        std::fprintf(stderr, "vcam_capture: connection refused: 0x%08X\n",
                     static_cast<unsigned>(hr));
        return kExitNegotiate;
    }
    // Reads the type back from the pin, so the printed line shows what the connection uses. It is
    // printed before run() and therefore precedes the sample lines.
    dshow::MediaType connected;
    pin->connectionMediaType(&connected);
    describe("connected", connected);
    std::fflush(stdout);

    filter->run(0);
    // The time-out starts after run(), so time spent creating the filter and negotiating does not
    // count.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.timeoutMs);
    // Ends on the full count, the deadline or the end of the stream, whichever comes first. The
    // short waits let the count and the clock be looked at again.
    while (received.load() < o.count && std::chrono::steady_clock::now() < deadline &&
           !sink->endOfStreamSeen()) {
        sink->waitForEndOfStream(10);
    }
    // The filter is stopped and the pin disconnected before the files are closed, because the
    // callback uses writer and other locals of this function by reference.
    filter->stop();
    pin->disconnect();
    writer.close();
    std::printf("received %d\n", received.load());
    // Tested before the count, so a write failure is reported even when all samples arrived.
    if (writeFailed) {
        return kExitWrite;
    }
    return received.load() >= o.count ? 0 : kExitShort;
}
