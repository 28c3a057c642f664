// morvane_camera_node: the virtual camera in the system's camera list. It
// publishes a PipeWire "Video/Source" node named like the camera and, while
// a program reads that node, opens the camera filter through the capture
// layer the way a video-call program does, so every rule of the filter (the
// placeholder picture, the camera switch, mirror and flip) holds for that
// program too. The filter fills the node's own buffers.
//
//   morvane_camera_node [--node-name NAME]
//
// One per user session: a second one finds the first and ends with 3. It
// follows renames of the camera (the name the video-input category lists),
// and comes back by itself when the PipeWire daemon restarts.
//
// Exit codes: 0 stopped by a signal, 2 bad arguments, 3 another process
// already publishes the camera, 4 the session lock could not be made.
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/com/ClassActivation.h"
#include "platform/dshow/CaptureSink.h"
#include "platform/dshow/FilterMapper.h"
#include "platform/pipewire/PipeWireConnection.h"
#include "platform/pipewire/VideoSourceNode.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryWatch.h"
#include "vcam/nodehost/NodeAllocator.h"

namespace {

namespace com = platform::com;
namespace dshow = platform::dshow;
namespace pw = platform::pipewire;
using com::ComPtr;
using vcam::nodehost::NodeAllocator;

constexpr int kExitArgs = 2;
constexpr int kExitAlreadyPublished = 3;
constexpr int kExitNoLock = 4;

// The camera filter's class and the name it has before any rename.
constexpr com::Guid kCameraFilter =
    com::makeGuid(0xF0EC7409, 0xFF00, 0x45C4, 0xAB, 0xBF, 0xAD, 0xB1, 0x3F, 0xEE, 0x53, 0xC4);
constexpr const char* kDefaultName = "Morvane";

void say(const std::string& line) {
    std::fprintf(stderr, "morvane_camera_node: %s\n", line.c_str());
    std::fflush(stderr);
}

// What the control thread is told about; every flag is taken once.
struct Events {
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    bool lost = false;
    bool renamed = false;
    bool sizeCheck = false;
    bool streamingNews = false;
    bool streaming = false;
    pw::VideoFormat format;

    void post(const std::function<void(Events&)>& change) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            change(*this);
        }
        changed.notify_all();
    }
};

// The camera's name as the system lists it: the video-input category's
// entry of the camera filter, else the name last set through the camera
// library, else the default.
std::string cameraName() {
    for (const dshow::DeviceInfo& device :
         dshow::FilterMapper().devices(dshow::kCategoryVideoInputDevice)) {
        if (device.clsid == kCameraFilter && !device.friendlyName.empty()) {
            return device.friendlyName;
        }
    }
    const platform::RegistryRead stored = platform::RegistryStore::fromEnvironment().getValue(
        platform::RegistryHive::CurrentUser, platform::RegistryView::Default,
        "Software\\Teskar\\MorvaneSDK", "FriendlyName");
    if (stored.error == 0 && !stored.value.text.empty()) {
        return stored.value.text;
    }
    return kDefaultName;
}

pw::PixelFormat pixelOf(const dshow::MediaType& type) {
    return type.subtype == dshow::kSubtypeYuy2   ? pw::PixelFormat::Yuy2
           : type.subtype == dshow::kSubtypeNv12 ? pw::PixelFormat::Nv12
                                                 : pw::PixelFormat::Invalid;
}

// Gives `type` another picture size (a VIDEOINFOHEADER from the caps).
void resize(dshow::MediaType& type, int width, int height) {
    auto* bih = const_cast<dshow::BitmapInfoHeader*>(type.bitmapHeader());
    bih->biWidth = width;
    bih->biHeight = height;
    bih->biSizeImage = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) *
                       bih->biBitCount / 8;
    type.lSampleSize = bih->biSizeImage;
}

// The camera filter opened like a capture program opens it, connected to a
// sink whose samples are the node's buffers while a client streams.
class CameraFilter {
public:
    bool open() {
        ComPtr<dshow::IBaseFilter> filter;
        if (com::failed(com::createInstance(kCameraFilter, nullptr, dshow::kIidBaseFilter,
                                            filter.putVoid()))) {
            return false;
        }
        ComPtr<dshow::IPin> pin;
        if (com::failed(filter->pinAt(0, pin.put()))) {
            return false;
        }
        auto config = ComPtr<dshow::IAMStreamConfig>::query(pin.get(), dshow::kIidAmStreamConfig);
        if (!config) {
            return false;
        }
        filter_ = std::move(filter);
        pin_ = std::move(pin);
        config_ = std::move(config);
        return true;
    }
    bool isOpen() const { return static_cast<bool>(filter_); }

    // The filter's capabilities: its two subtypes in its order of
    // preference, at the size and rate the camera is set to now.
    pw::VideoOffer offer() {
        pw::VideoOffer offer;
        int count = 0;
        int size = 0;
        config_->getNumberOfCapabilities(&count, &size);
        for (int i = 0; i < count; ++i) {
            dshow::MediaType* type = nullptr;
            std::uint8_t caps[sizeof(dshow::VideoStreamConfigCaps)] = {};
            if (com::failed(config_->getStreamCaps(i, &type, caps))) {
                continue;
            }
            const dshow::BitmapInfoHeader* bih = type->bitmapHeader();
            const pw::PixelFormat pixel = pixelOf(*type);
            if (bih != nullptr && pixel != pw::PixelFormat::Invalid) {
                offer.formats.push_back(pixel);
                offer.width = bih->biWidth;
                offer.height = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
                const std::int64_t interval =
                    type->averageTimePerFrame() > 0 ? type->averageTimePerFrame() : 333333;
                offer.fps = static_cast<int>(std::lround(10000000.0 / interval));
            }
            dshow::deleteMediaType(type);
        }
        return offer;
    }

    // Connects the filter to a sink filling `node`'s buffers in `format`
    // and runs it.
    bool start(pw::VideoSourceNode& node, const pw::VideoFormat& format, Events& events) {
        stop();
        dshow::MediaType chosen;
        bool found = false;
        int count = 0;
        int size = 0;
        config_->getNumberOfCapabilities(&count, &size);
        for (int i = 0; i < count && !found; ++i) {
            dshow::MediaType* type = nullptr;
            std::uint8_t caps[sizeof(dshow::VideoStreamConfigCaps)] = {};
            if (com::failed(config_->getStreamCaps(i, &type, caps))) {
                continue;
            }
            if (type->bitmapHeader() != nullptr && pixelOf(*type) == format.pixel) {
                chosen = *type;
                found = true;
            }
            dshow::deleteMediaType(type);
        }
        if (!found) {
            say("the camera no longer offers the format the client chose");
            return false;
        }
        // The camera's own size is selected as offered; another size the
        // client asked for is connected directly, and the filter fits the
        // picture into it.
        const dshow::BitmapInfoHeader* bih = chosen.bitmapHeader();
        if (bih->biWidth == format.width && std::abs(bih->biHeight) == format.height) {
            if (com::failed(config_->setFormat(&chosen))) {
                say("the camera refused its own format");
                return false;
            }
        } else {
            resize(chosen, format.width, format.height);
        }
        allocator_ = ComPtr<NodeAllocator>(NodeAllocator::create(node));
        NodeAllocator* allocator = allocator_.get();
        const int checkEvery = std::max(format.fps, 1);
        sink_ = ComPtr<dshow::CaptureSink>(dshow::CaptureSink::create(
            nullptr, [allocator, checkEvery, &events](const dshow::MediaType&,
                                                      const dshow::CaptureSink::SampleView& view) {
                allocator->deliver(view.data, view.length);
                // Once a second: has the camera been set to another size?
                if (allocator->delivered() % static_cast<std::uint64_t>(checkEvery) == 0) {
                    events.post([](Events& e) { e.sizeCheck = true; });
                }
                return true;
            }));
        sink_->setAllocator(allocator);
        if (const com::HResult hr = pin_->connect(sink_.get(), &chosen); com::failed(hr)) {
            say("the camera filter refused the connection");
            sink_.reset();
            allocator_.reset();
            return false;
        }
        if (com::failed(filter_->run(0))) {
            say("the camera filter did not start");
            stop();
            return false;
        }
        return true;
    }

    void stop() {
        if (!sink_) {
            return;
        }
        filter_->stop();
        pin_->disconnect();
        sink_.reset();
        allocator_.reset();
    }

    void close() {
        stop();
        config_.reset();
        pin_.reset();
        filter_.reset();
    }

private:
    ComPtr<dshow::IBaseFilter> filter_;
    ComPtr<dshow::IPin> pin_;
    ComPtr<dshow::IAMStreamConfig> config_;
    ComPtr<dshow::CaptureSink> sink_;
    ComPtr<NodeAllocator> allocator_;
};

// Waits for the next news; false when it is time to stop.
template <typename Predicate>
void waitFor(Events& events, std::chrono::milliseconds limit, Predicate ready) {
    std::unique_lock<std::mutex> lock(events.mutex);
    events.changed.wait_for(lock, limit, [&] { return events.stop || ready(); });
}

// One connection's life: publish, serve, until the daemon goes or a stop.
void serveConnection(pw::Connection& connection, const std::string& nodeName, Events& events) {
    CameraFilter filter;
    // The camera is listed once the desktop program registered it; until
    // then the node waits for the registration.
    while (!filter.open()) {
        waitFor(events, std::chrono::hours(1), [&] { return events.renamed || events.lost; });
        std::lock_guard<std::mutex> lock(events.mutex);
        if (events.stop || events.lost) {
            return;
        }
        events.renamed = false;
    }
    std::string name = cameraName();
    pw::VideoOffer offer = filter.offer();
    int error = 0;
    auto node = pw::VideoSourceNode::publish(
        connection, nodeName, name, offer,
        [&events](bool streaming, const pw::VideoFormat& format) {
            events.post([&](Events& e) {
                e.streamingNews = true;
                e.streaming = streaming;
                e.format = format;
            });
        },
        &error);
    if (!node) {
        say("the camera node was refused: error " + std::to_string(error));
        waitFor(events, std::chrono::seconds(1), [&] { return events.lost; });
        return;
    }
    say("camera node \"" + name + "\" published " + std::to_string(offer.width) + "x" +
        std::to_string(offer.height) + " at " + std::to_string(offer.fps) + " fps");
    for (;;) {
        bool streamingNews = false;
        bool streaming = false;
        bool renamed = false;
        bool sizeCheck = false;
        pw::VideoFormat format;
        {
            std::unique_lock<std::mutex> lock(events.mutex);
            // Without a client no frame tells of a new camera size: it is
            // looked at once a second then.
            const bool news = events.changed.wait_for(lock, std::chrono::seconds(1), [&] {
                return events.stop || events.lost || events.renamed || events.sizeCheck ||
                       events.streamingNews;
            });
            if (!news) {
                events.sizeCheck = true;
            }
            if (events.stop || events.lost) {
                break;
            }
            std::swap(streamingNews, events.streamingNews);
            std::swap(renamed, events.renamed);
            std::swap(sizeCheck, events.sizeCheck);
            streaming = events.streaming;
            format = events.format;
        }
        if (streamingNews) {
            if (!streaming) {
                filter.stop();
            } else if (!filter.start(*node, format, events)) {
                // Linked to a node that would never send: told so, and the
                // node is free for the next program.
                say("the camera cannot give " + std::to_string(format.width) + "x" +
                    std::to_string(format.height) + "; its client is refused");
                node->refuseClients("the camera filter cannot give " +
                                    std::to_string(format.width) + "x" +
                                    std::to_string(format.height));
            }
        }
        if (renamed) {
            const std::string now = cameraName();
            if (now != name) {
                if (const int result = node->rename(now); result == 0) {
                    say("camera node renamed \"" + now + "\"");
                    name = now;
                } else {
                    say("camera node rename to \"" + now + "\" refused (" + std::strerror(result) +
                        "); still listed as \"" + name + "\"");
                }
            }
        }
        if (sizeCheck || renamed) {
            // A client that streams keeps the format it agreed on, as a
            // connected capture client does: the filter fits the camera's
            // new size into it. The new size is offered once no client
            // streams.
            pw::VideoFormat streamingFormat;
            const pw::VideoOffer now = filter.offer();
            if (!node->streamingFormat(&streamingFormat) && !(now == node->currentOffer()) &&
                !now.formats.empty() && node->offer(now) == 0) {
                say("camera node offers " + std::to_string(now.width) + "x" +
                    std::to_string(now.height) + " at " + std::to_string(now.fps) + " fps");
            }
        }
    }
    filter.close();
    node.reset();
}

}  // namespace

int main(int argc, char** argv) {
    std::string nodeName = "morvane_camera";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--node-name" && i + 1 < argc) {
            nodeName = argv[++i];
        } else {
            std::fprintf(stderr, "usage: morvane_camera_node [--node-name NAME]\n");
            return kExitArgs;
        }
    }
    bool held = false;
    const int lock = pw::claimSessionNode("camera", &held);
    if (lock < 0) {
        say(held ? "another process publishes the camera" : "cannot make the session lock");
        return held ? kExitAlreadyPublished : kExitNoLock;
    }

    // Signals are taken by one thread; the others never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Events events;
    platform::RegistryWatch watch(platform::RegistryStore::fromEnvironment());
    std::thread signalThread([&] {
        int received = 0;
        sigwait(&signals, &received);
        events.post([](Events& e) { e.stop = true; });
        watch.wake();
    });
    std::thread watchThread([&] {
        for (;;) {
            const bool changed = watch.wait(std::chrono::hours(1));
            {
                std::lock_guard<std::mutex> guard(events.mutex);
                if (events.stop) {
                    return;
                }
            }
            if (changed) {
                events.post([](Events& e) { e.renamed = true; });
            }
        }
    });

    com::initializeThread();
    bool announcedWait = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(events.mutex);
            if (events.stop) {
                break;
            }
            events.lost = false;
        }
        int error = 0;
        auto connection = pw::Connection::open(
            "morvane_camera_node", [&events] { events.post([](Events& e) { e.lost = true; }); },
            &error);
        if (!connection) {
            if (!announcedWait) {
                say("waiting for the PipeWire daemon");
                announcedWait = true;
            }
            waitFor(events, std::chrono::milliseconds(200), [] { return false; });
            continue;
        }
        announcedWait = false;
        serveConnection(*connection, nodeName, events);
        if (connection->lost()) {
            say("the PipeWire daemon went away");
        }
    }
    // The signal thread has ended the watch.
    signalThread.join();
    watchThread.join();
    ::close(lock);
    return 0;
}
