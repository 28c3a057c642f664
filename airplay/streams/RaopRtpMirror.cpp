#include "airplay/streams/RaopRtpMirror.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include "airplay/crypto/Crypto.h"
#include "airplay/log/LibLog.h"
#include "airplay/net/SockUtils.h"
#include "airplay/server/Raop.h"

namespace airplay {

struct raop_rtp_mirror {
    liblog* log = nullptr;
    raop_host_callbacks callbacks{};
    raop_ntp* ntp = nullptr;
    sockaddr_storage remote{};
    uint8_t key[16]{};
    uint8_t streamKey[16]{};
    uint8_t streamIv[16]{};
    bool haveStreamKey = false;
    aes_ctx* cipher = nullptr;
    int listener = -1;
    bool reportPerformance = false;
    std::mutex runMutex;
    bool running = false;  // guarded by runMutex
    bool joined = true;    // guarded by runMutex
    std::thread thread;
};

raop_rtp_mirror* raop_rtp_mirror_init(liblog* log, const raop_host_callbacks* callbacks,
                                      raop_ntp* ntp, const char* remoteAddress,
                                      int remoteAddressLength, const uint8_t key[16]) {
    int family = remoteAddressLength == 4 ? AF_INET : remoteAddressLength == 16 ? AF_INET6 : -1;
    if (family < 0) {
        return nullptr;
    }
    auto* m = new (std::nothrow) raop_rtp_mirror();
    if (m == nullptr) {
        return nullptr;
    }
    if (sock_parse_numeric(family, remoteAddress, &m->remote, sizeof m->remote) < 0) {
        delete m;
        return nullptr;
    }
    liblog_write(log, kLogDebug, "raop_rtp_mirror parse remote ip = %s", remoteAddress);
    m->log = log;
    m->callbacks = *callbacks;
    m->ntp = ntp;
    memcpy(m->key, key, 16);
    return m;
}

void raop_rtp_mirror_init_aes(raop_rtp_mirror* m, uint64_t streamConnectionId) {
    char keyText[64];
    char ivText[64];
    snprintf(keyText, sizeof keyText, "AirPlayStreamKey%llu",
             static_cast<unsigned long long>(streamConnectionId));
    snprintf(ivText, sizeof ivText, "AirPlayStreamIV%llu",
             static_cast<unsigned long long>(streamConnectionId));
    sha512_prefixed(keyText, m->key, 16, m->streamKey, 16);
    sha512_prefixed(ivText, m->key, 16, m->streamIv, 16);
    aes_destroy(m->cipher);
    m->cipher = aes_init_ctr(m->streamKey, m->streamIv);
    m->haveStreamKey = true;
}

bool raop_rtp_mirror_stream_key(raop_rtp_mirror* m, uint8_t key[16], uint8_t iv[16]) {
    if (!m->haveStreamKey) {
        return false;
    }
    memcpy(key, m->streamKey, 16);
    memcpy(iv, m->streamIv, 16);
    return true;
}

static bool stillRunning(raop_rtp_mirror* m) {
    std::lock_guard lock(m->runMutex);
    return m->running;
}

static void mirrorThread(raop_rtp_mirror* m) {
    pthread_setname_np(pthread_self(), "ap-mirror");
    int stream = -1;
    while (stillRunning(m)) {
        pollfd p{stream >= 0 ? stream : m->listener, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready <= 0) {
            continue;
        }
        if (stream < 0) {
            stream = accept4(m->listener, nullptr, nullptr, SOCK_CLOEXEC);
            continue;
        }
        uint8_t buffer[4096];
        ssize_t n = recv(stream, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            close(stream);
            stream = -1;
        }
    }
    if (stream >= 0) {
        close(stream);
    }
}

void raop_rtp_mirror_start(raop_rtp_mirror* m, uint16_t* port, bool reportPerformance) {
    liblog_write(m->log, kLogInfo, "raop_rtp_mirror starting mirroring");
    std::lock_guard lock(m->runMutex);
    if (m->running || !m->joined) {
        return;
    }
    uint16_t bound = *port;
    int s = sock_open_bound(&bound, m->remote.ss_family == AF_INET6, false);
    if (s < 0 || listen(s, 1) < 0) {
        sock_close(s);
        liblog_write(m->log, kLogError, "raop_rtp_mirror initializing socket failed");
        return;
    }
    m->listener = s;
    m->reportPerformance = reportPerformance;
    liblog_write(m->log, kLogDebug, "raop_rtp_mirror local data port socket %d port TCP %d", s,
                 bound);
    *port = bound;
    m->running = true;
    m->joined = false;
    m->thread = std::thread(mirrorThread, m);
}

void raop_rtp_mirror_stop(raop_rtp_mirror* m) {
    {
        std::lock_guard lock(m->runMutex);
        if (m->joined) {
            return;
        }
        m->running = false;
    }
    m->thread.join();
    sock_close(m->listener);
    m->listener = -1;
    std::lock_guard lock(m->runMutex);
    m->joined = true;
}

void raop_rtp_mirror_destroy(raop_rtp_mirror* m) {
    if (m == nullptr) {
        return;
    }
    raop_rtp_mirror_stop(m);
    aes_destroy(m->cipher);
    OPENSSL_cleanse(m->key, sizeof m->key);
    OPENSSL_cleanse(m->streamKey, sizeof m->streamKey);
    delete m;
}

bool raop_rtp_mirror_is_running(raop_rtp_mirror* m) {
    return stillRunning(m);
}

}  // namespace airplay
