/*
 * Finds the daemon's socket, claims a per-session lock file, and runs a client connection on its
 * own event thread. Connection::open() builds the loop, context, core and error listener in that
 * order, and the destructor takes them down in reverse after stopping the thread. Core errors
 * arrive in onCoreError(), which either marks the connection lost or stores the error for
 * lastError().
 */
#include "platform/pipewire/PipeWireConnection.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <pipewire/pipewire.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/base/PrivateFolder.h"
#include "platform/pipewire/PipeWireFaults.h"

namespace platform::pipewire {

namespace {

void initOnce() {
    // pw_init runs once per process; a second thread opening at the same time waits in call_once
    // until it is done.
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

struct Connection::Listener {
    spa_hook hook{};
    pw_core_events events{};
};

std::string daemonSocketPath() {
    std::string name = environment("PIPEWIRE_REMOTE");
    if (name.empty()) {
        name = "pipewire-0";
    }
    // A name starting with a slash is already a path and needs no runtime folder. Otherwise
    // "pipewire-0" in "/run/user/1000" gives "/run/user/1000/pipewire-0".
    if (name.front() == '/') {
        return name;
    }
    std::string folder = environment("PIPEWIRE_RUNTIME_DIR");
    if (folder.empty()) {
        folder = environment("XDG_RUNTIME_DIR");
    }
    if (folder.empty()) {
        return {};
    }
    return folder + "/" + name;
}

bool daemonAnswers() {
    const std::string path = daemonSocketPath();
    sockaddr_un address{};
    // The path needs room for its closing zero byte: with a 108-byte sun_path, 107 characters fit
    // and 108 are turned down, not cut short.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answered;
}

int claimSessionNode(const std::string& what, bool* alreadyHeld) {
    *alreadyHeld = false;
    std::string runtime = environment("PIPEWIRE_RUNTIME_DIR");
    if (runtime.empty()) {
        runtime = environment("XDG_RUNTIME_DIR");
    }
    const std::string folder = runtime.empty() ? privateTemporaryFolder() : runtime + "/morvane";
    if (folder.empty() || !ensurePrivateFolder(folder)) {
        return -1;
    }
    const int fd = openInPrivateFolder(folder, what + "-node.lock", O_RDWR | O_CREAT);
    if (fd < 0) {
        return -1;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting. The lock lives with the open
    // descriptor, so it ends when the holder closes it or exits, and the file left on disk blocks
    // nobody.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *alreadyHeld = errno == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    return fd;
}

std::unique_ptr<Connection> Connection::open(const std::string& clientName,
                                             std::function<void()> onLost, int* error) {
    int ignored = 0;
    // Lets the code below write result even when the caller passed null.
    int& result = error != nullptr ? *error : ignored;
    result = 0;
    if (const int injected = takeInjectedFailure(Operation::Connect); injected != 0) {
        result = injected;
        return nullptr;
    }
    initOnce();
    std::unique_ptr<Connection> connection(new Connection());
    connection->lostCallback_ = std::move(onLost);
    connection->loop_ = pw_thread_loop_new(clientName.c_str(), nullptr);
    if (connection->loop_ == nullptr) {
        result = errno != 0 ? errno : ENOMEM;
        return nullptr;
    }
    if (pw_thread_loop_start(connection->loop_) < 0) {
        result = EIO;
        return nullptr;
    }
    // The event thread already runs, so the setup below holds the loop lock. Declared after
    // connection, the lock is released first on an early return; the destructor joins the thread,
    // which would deadlock with the lock still held.
    Lock lock(*connection);
    connection->context_ =
        pw_context_new(pw_thread_loop_get_loop(connection->loop_),
                       pw_properties_new(PW_KEY_APP_NAME, clientName.c_str(), nullptr), 0);
    if (connection->context_ == nullptr) {
        result = errno != 0 ? errno : ENOMEM;
        return nullptr;
    }
    // Cleared so that a failure that sets no errno is reported as ECONNREFUSED, not as some older
    // error.
    errno = 0;
    connection->core_ = pw_context_connect(connection->context_, nullptr, 0);
    if (connection->core_ == nullptr) {
        result = errno != 0 ? errno : ECONNREFUSED;
        return nullptr;
    }
    connection->listener_ = std::make_unique<Listener>();
    connection->listener_->events.version = PW_VERSION_CORE_EVENTS;
    connection->listener_->events.error = &Connection::onCoreError;
    pw_core_add_listener(connection->core_, &connection->listener_->hook,
                         &connection->listener_->events, connection.get());
    return connection;
}

Connection::~Connection() {
    if (loop_ == nullptr) {
        return;
    }
    // The loop thread ends first, so no callback runs into a half-destroyed
    // connection.
    pw_thread_loop_stop(loop_);
    if (listener_) {
        spa_hook_remove(&listener_->hook);
    }
    if (core_ != nullptr) {
        pw_core_disconnect(core_);
    }
    if (context_ != nullptr) {
        pw_context_destroy(context_);
    }
    pw_thread_loop_destroy(loop_);
}

void Connection::onCoreError(void* data, std::uint32_t id, int /*seq*/, int res,
                             const char* message) {
    auto* self = static_cast<Connection*>(data);
    // The core object's own error with a broken pipe is the daemon gone.
    if (id == PW_ID_CORE && res == -EPIPE) {
        self->markLost();
        return;
    }
    // Stored as positive whichever sign came in, so -EINVAL is kept as EINVAL; a later error
    // overwrites it.
    self->lastError_ = res < 0 ? -res : res;
    self->lastErrorText_ = message != nullptr ? message : "";
}

void Connection::clearLastError() {
    lastError_ = 0;
    lastErrorText_.clear();
}

int Connection::lastError(std::string* text) const {
    if (text != nullptr) {
        *text = lastErrorText_;
    }
    return lastError_;
}

void Connection::markLost() {
    // exchange returns the old value, so only the first call gets past this to run the callback.
    if (lost_.exchange(true)) {
        return;
    }
    if (lostCallback_) {
        lostCallback_();
    }
}

bool Connection::lost() {
    return lost_.load();
}

Connection::Lock::Lock(Connection& connection) : loop_(connection.loop_) {
    pw_thread_loop_lock(loop_);
}

Connection::Lock::~Lock() {
    pw_thread_loop_unlock(loop_);
}

}  // namespace platform::pipewire
