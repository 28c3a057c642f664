#include "airplay/streams/RaopRtp.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

#include <openssl/crypto.h>

#include "airplay/log/LibLog.h"
#include "airplay/net/SockUtils.h"
#include "airplay/server/Raop.h"

namespace airplay {

namespace {
constexpr int kNoFlush = -42;
}

struct raop_rtp {
    liblog* log = nullptr;
    raop_host_callbacks callbacks{};
    raop_ntp* ntp = nullptr;
    sockaddr_storage remote{};
    uint8_t key[16]{};
    uint8_t iv[16]{};
    uint8_t compressionType = 0;
    uint16_t controlRemotePort = 0;
    int controlSocket = -1;
    int dataSocket = -1;
    std::atomic<uint64_t> packets{0};
    std::mutex runMutex;
    bool running = false;  // guarded by runMutex
    bool joined = true;    // guarded by runMutex
    std::thread thread;
    // Pending events, guarded by runMutex.
    float volume = 0.0f;
    bool volumeChanged = false;
    int flush = kNoFlush;
    std::vector<uint8_t> metadata;
    std::vector<uint8_t> coverart;
    std::string dacpId;
    std::string activeRemote;
    bool dacpChanged = false;
    uint32_t progress[3] = {};
    bool progressChanged = false;
};

raop_rtp* raop_rtp_init(liblog* log, const raop_host_callbacks* callbacks, raop_ntp* ntp,
                        const char* remoteAddress, int remoteAddressLength,
                        const uint8_t aesKey[16], const uint8_t aesIv[16]) {
    int family = remoteAddressLength == 4 ? AF_INET : remoteAddressLength == 16 ? AF_INET6 : -1;
    if (family < 0) {
        return nullptr;
    }
    auto* rtp = new (std::nothrow) raop_rtp();
    if (rtp == nullptr) {
        return nullptr;
    }
    if (sock_parse_numeric(family, remoteAddress, &rtp->remote, sizeof rtp->remote) < 0) {
        delete rtp;
        return nullptr;
    }
    liblog_write(log, kLogDebug, "raop_rtp parse remote ip = %s", remoteAddress);
    rtp->log = log;
    rtp->callbacks = *callbacks;
    rtp->ntp = ntp;
    memcpy(rtp->key, aesKey, 16);
    memcpy(rtp->iv, aesIv, 16);
    return rtp;
}

// Hands the pending events to the host; false when the receiver stops.
static bool deliverPending(raop_rtp* rtp) {
    // Events left before a stop are still delivered on the way out.
    std::unique_lock lock(rtp->runMutex);
    const raop_host_callbacks& cb = rtp->callbacks;
    if (rtp->volumeChanged) {
        rtp->volumeChanged = false;
        float volume = rtp->volume;
        lock.unlock();
        if (cb.volume != nullptr) {
            cb.volume(cb.context, volume);
        }
        lock.lock();
    }
    if (rtp->flush != kNoFlush) {
        rtp->flush = kNoFlush;
        lock.unlock();
        if (cb.audio_flushed != nullptr) {
            cb.audio_flushed(cb.context);
        }
        lock.lock();
    }
    if (!rtp->metadata.empty()) {
        std::vector<uint8_t> data;
        data.swap(rtp->metadata);
        lock.unlock();
        if (cb.metadata != nullptr) {
            cb.metadata(cb.context, data.data(), static_cast<int>(data.size()));
        }
        lock.lock();
    }
    if (!rtp->coverart.empty()) {
        std::vector<uint8_t> data;
        data.swap(rtp->coverart);
        lock.unlock();
        if (cb.coverart != nullptr) {
            cb.coverart(cb.context, data.data(), static_cast<int>(data.size()));
        }
        lock.lock();
    }
    if (rtp->dacpChanged) {
        rtp->dacpChanged = false;
        std::string dacp = rtp->dacpId;
        std::string remote = rtp->activeRemote;
        lock.unlock();
        if (cb.dacp_ids != nullptr) {
            cb.dacp_ids(cb.context, dacp.c_str(), remote.c_str());
        }
        lock.lock();
    }
    if (rtp->progressChanged) {
        rtp->progressChanged = false;
        uint32_t p[3] = {rtp->progress[0], rtp->progress[1], rtp->progress[2]};
        lock.unlock();
        if (cb.progress != nullptr) {
            cb.progress(cb.context, p[0], p[1], p[2]);
        }
        lock.lock();
    }
    return rtp->running;
}

static void rtpThread(raop_rtp* rtp) {
    pthread_setname_np(pthread_self(), "ap-audio");
    while (deliverPending(rtp)) {
        pollfd fds[2] = {{rtp->controlSocket, POLLIN, 0}, {rtp->dataSocket, POLLIN, 0}};
        int ready = poll(fds, 2, 5);
        if (ready < 0) {
            liblog_write(rtp->log, kLogError, "raop_rtp error in select");
            break;
        }
        for (pollfd& p : fds) {
            if ((p.revents & POLLIN) != 0) {
                uint8_t datagram[2048];
                if (recv(p.fd, datagram, sizeof datagram, MSG_DONTWAIT) >= 12) {
                    rtp->packets++;
                }
            }
        }
    }
    std::lock_guard lock(rtp->runMutex);
    rtp->running = false;
}

void raop_rtp_start(raop_rtp* rtp, uint16_t controlRemotePort, uint16_t* controlLocalPort,
                    uint16_t* dataLocalPort, uint8_t compressionType, int /*sampleRate*/) {
    liblog_write(rtp->log, kLogInfo, "raop_rtp starting audio");
    std::lock_guard lock(rtp->runMutex);
    if (rtp->running || !rtp->joined) {
        return;
    }
    rtp->compressionType = compressionType;
    rtp->controlRemotePort = controlRemotePort;
    bool ipv6 = rtp->remote.ss_family == AF_INET6;
    uint16_t controlPort = *controlLocalPort;
    uint16_t dataPort = *dataLocalPort;
    int control = sock_open_bound(&controlPort, ipv6, true);
    int data = control >= 0 ? sock_open_bound(&dataPort, ipv6, true) : -1;
    if (control < 0 || data < 0) {
        sock_close(control);
        liblog_write(rtp->log, kLogError, "raop_rtp initializing sockets failed");
        return;
    }
    rtp->controlSocket = control;
    rtp->dataSocket = data;
    liblog_write(rtp->log, kLogDebug, "raop_rtp local control port socket %d port UDP %d", control,
                 controlPort);
    liblog_write(rtp->log, kLogDebug, "raop_rtp local data port    socket %d port UDP %d", data,
                 dataPort);
    *controlLocalPort = controlPort;
    *dataLocalPort = dataPort;
    rtp->running = true;
    rtp->joined = false;
    rtp->thread = std::thread(rtpThread, rtp);
}

void raop_rtp_stop(raop_rtp* rtp) {
    {
        std::lock_guard lock(rtp->runMutex);
        if (rtp->joined) {
            return;
        }
        rtp->running = false;
    }
    rtp->thread.join();
    sock_close(rtp->controlSocket);
    sock_close(rtp->dataSocket);
    rtp->controlSocket = -1;
    rtp->dataSocket = -1;
    std::lock_guard lock(rtp->runMutex);
    rtp->joined = true;
}

void raop_rtp_destroy(raop_rtp* rtp) {
    if (rtp == nullptr) {
        return;
    }
    raop_rtp_stop(rtp);
    OPENSSL_cleanse(rtp->key, sizeof rtp->key);
    delete rtp;
}

bool raop_rtp_is_running(raop_rtp* rtp) {
    std::lock_guard lock(rtp->runMutex);
    return rtp->running;
}

uint64_t raop_rtp_packets_received(raop_rtp* rtp) {
    return rtp->packets;
}

void raop_rtp_set_volume(raop_rtp* rtp, float volumeDb) {
    std::lock_guard lock(rtp->runMutex);
    rtp->volume = std::clamp(volumeDb, -144.0f, 0.0f);
    rtp->volumeChanged = true;
}

void raop_rtp_flush(raop_rtp* rtp, int nextSequence) {
    std::lock_guard lock(rtp->runMutex);
    rtp->flush = nextSequence;
}

void raop_rtp_set_metadata(raop_rtp* rtp, const uint8_t* data, int length) {
    if (length <= 0) {
        return;
    }
    std::lock_guard lock(rtp->runMutex);
    rtp->metadata.assign(data, data + length);
}

void raop_rtp_set_coverart(raop_rtp* rtp, const uint8_t* data, int length) {
    if (length <= 0) {
        return;
    }
    std::lock_guard lock(rtp->runMutex);
    rtp->coverart.assign(data, data + length);
}

void raop_rtp_set_dacp_ids(raop_rtp* rtp, const char* dacpId, const char* activeRemote) {
    if (dacpId == nullptr || activeRemote == nullptr) {
        return;
    }
    std::lock_guard lock(rtp->runMutex);
    rtp->dacpId = dacpId;
    rtp->activeRemote = activeRemote;
    rtp->dacpChanged = true;
}

void raop_rtp_set_progress(raop_rtp* rtp, uint32_t start, uint32_t current, uint32_t end) {
    std::lock_guard lock(rtp->runMutex);
    rtp->progress[0] = start;
    rtp->progress[1] = current;
    rtp->progress[2] = end;
    rtp->progressChanged = true;
}

}  // namespace airplay
