#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/usb/SimulatedUsbDevice.h"

// A simulated USB bus: hosts device models (SimulatedUsbDevice) and serves
// them to UsbContext clients (connectSimulatedBus) over a Unix-domain stream
// socket, mode 0600; a client of another user is refused (SO_PEERCRED).
// The host may live in the client's process (tests) or in another one (the
// simulated-phone tools).
//
// Devices are plugged in and out with attach() and detach(); every attach
// is a new session (the ids a client saw before become stale), and clients
// hear of both as hot-plug notices. reenumerate() unplugs a device and plugs
// it in again after a delay, the way a phone re-enumerates when it switches
// configuration or mode.
//
// Lifecycle: start() listens; stop() (or the destructor) closes every client,
// detaches every device and joins the threads.
//
// Threads: one accept thread ("usb-sim-bus"), one reader thread per client
// ("usb-sim-conn") that runs the device handlers, one timer thread
// ("usb-sim-timer") for delayed attaches. The public calls may come from any
// thread, also from device handlers (reenumerate from a control request).
namespace platform::usb {

namespace wire {
struct Message;
}

class SimulatedUsbBus {
public:
    explicit SimulatedUsbBus(std::string socketPath);
    ~SimulatedUsbBus();
    SimulatedUsbBus(const SimulatedUsbBus&) = delete;
    SimulatedUsbBus& operator=(const SimulatedUsbBus&) = delete;

    // Listens on the socket path (a stale socket file nobody serves is
    // replaced). False with a reason when it cannot.
    bool start(std::string* error = nullptr);
    void stop();
    const std::string& socketPath() const { return socketPath_; }

    // Plugs the device in; false when it is attached already.
    bool attach(std::shared_ptr<SimulatedUsbDevice> device);
    // Unplugs it: its handles fail with NoDevice from now on.
    void detach(SimulatedUsbDevice& device);
    // Unplugs it now and plugs it in again after `delay`.
    void reenumerate(SimulatedUsbDevice& device, std::chrono::milliseconds delay);

    int clientCount() const;

private:
    class Client;
    struct HandleState {
        std::shared_ptr<SimulatedUsbDevice> device;
        std::uint64_t session = 0;
        std::shared_ptr<Client> client;
        std::vector<int> claimed;
    };
    struct DelayedAttach {
        std::chrono::steady_clock::time_point when;
        std::weak_ptr<SimulatedUsbDevice> device;
    };

    void acceptLoop();
    void timerLoop();
    void serve(const std::shared_ptr<Client>& client);
    void handleRequest(const std::shared_ptr<Client>& client, const wire::Message& request);
    void reapFinishedClientsLocked();
    void closeHandle(std::uint32_t handleId, bool notifyDevice);
    void closeClient(const std::shared_ptr<Client>& client);
    void broadcast(const std::vector<std::uint8_t>& frame);
    std::shared_ptr<SimulatedUsbDevice> deviceOf(std::uint32_t handleId, std::uint64_t* session);
    UsbDeviceInfo describeLocked(const SimulatedUsbDevice& device, std::uint64_t session) const;

    const std::string socketPath_;
    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::thread acceptThread_;
    std::thread timerThread_;

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable timerCond_;
    std::vector<std::shared_ptr<Client>> clients_;
    struct Attached {
        std::shared_ptr<SimulatedUsbDevice> device;
        std::uint64_t session = 0;
        std::uint8_t address = 0;
    };
    std::vector<Attached> attached_;
    std::map<std::uint32_t, HandleState> handles_;
    std::vector<DelayedAttach> delayed_;
    std::uint64_t nextSession_ = 1;
    std::uint32_t nextHandle_ = 1;
    std::uint8_t nextAddress_ = 1;
};

}  // namespace platform::usb
