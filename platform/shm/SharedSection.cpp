#include "platform/shm/SharedSection.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/IpcName.h"
#include "platform/base/Win32Error.h"

namespace platform {

namespace {

std::atomic<int> injectedFailures{0};
std::atomic<std::uint32_t> injectedError{0};

// Only read and write bits; the owner always keeps both.
mode_t sanitizedMode(std::uint32_t accessMode) {
    return static_cast<mode_t>((accessMode & 0666u) | 0600u);
}

// Opens (creating when missing) a lock file; a file this call creates gets
// `mode` exactly, whatever the umask.
int openLockFile(const std::string& path, mode_t mode) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (mode != 0600) {
            ::fchmod(fd, mode);
        }
        return fd;
    }
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// Holds an exclusive lock on the name's guard file for its lifetime. Every
// create, open and last close of a name happens under it, so the users lock
// and the section appear and disappear together. The last user removes the
// lock files too; a process that was waiting on a removed guard file finds
// its inode gone from the path and locks the new file instead.
class GuardLock {
public:
    explicit GuardLock(const std::string& path, mode_t mode = 0600) : path_(path) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            fd_ = openLockFile(path, mode);
            if (fd_ < 0) {
                return;
            }
            if (::flock(fd_, LOCK_EX) != 0) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            struct stat held {};
            struct stat named {};
            if (::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                return;
            }
            ::close(fd_);  // removed while we waited: lock the current file
            fd_ = -1;
        }
    }
    ~GuardLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    GuardLock(const GuardLock&) = delete;
    GuardLock& operator=(const GuardLock&) = delete;
    // Removes the guard file; only while held, by the name's last user.
    void removeFile() {
        if (fd_ >= 0) {
            ::unlink(path_.c_str());
        }
    }
    bool held() const { return fd_ >= 0; }

private:
    std::string path_;
    int fd_ = -1;
};

std::string guardPath(const std::string& mapped) {
    return ipcLockFolder() + "/.ozra-" + mapped + ".guard";
}

std::string usersPath(const std::string& mapped) {
    return ipcLockFolder() + "/.ozra-" + mapped + ".users";
}

std::string shmName(const std::string& mapped) {
    return "/" + mapped;
}

}  // namespace

// The sections open in this process, for the names' removal at its end.
struct SharedSectionExit {
    std::mutex mutex;
    std::set<SharedSection*> open;

    static SharedSectionExit& instance() {
        static SharedSectionExit* exit = new SharedSectionExit();  // outlives every section
        return *exit;
    }
    void add(SharedSection* section) {
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit(&SharedSectionExit::atProcessEnd); });
        std::lock_guard<std::mutex> lock(mutex);
        open.insert(section);
    }
    void remove(SharedSection* section) {
        std::lock_guard<std::mutex> lock(mutex);
        open.erase(section);
    }
    // The last user of a name removes it; the mapping and the shared lock
    // stay (the section's destructor, should it still run, finds the names
    // gone and removes the guard file it made again).
    static void atProcessEnd() {
        SharedSectionExit& self = instance();
        std::lock_guard<std::mutex> lock(self.mutex);
        for (SharedSection* section : self.open) {
            if (section->openerPid_ != ::getpid()) {
                continue;
            }
            GuardLock guard(guardPath(section->mappedName_));
            if (guard.held() && ::flock(section->usersLockFd_, LOCK_EX | LOCK_NB) == 0) {
                ::shm_unlink(shmName(section->mappedName_).c_str());
                ::unlink(usersPath(section->mappedName_).c_str());
                guard.removeFile();
                ::flock(section->usersLockFd_, LOCK_SH);
            }
        }
    }
};

void SharedSection::injectOpenFailures(std::uint32_t error, int count) {
    injectedError.store(error);
    injectedFailures.store(count);
}

SharedSection::OpenResult SharedSection::createOrOpen(std::string_view name, std::size_t size,
                                                      const Initializer& initialize) {
    return open(name, size, true, initialize);
}

SharedSection::OpenResult SharedSection::createOrOpen(std::string_view name, std::size_t size,
                                                      const Initializer& initialize,
                                                      std::uint32_t accessMode) {
    return open(name, size, true, initialize, false, accessMode);
}

SharedSection::OpenResult SharedSection::openExisting(std::string_view name, std::size_t size) {
    return open(name, size, false, {});
}

bool SharedSection::exists(std::string_view name) {
    const std::string mapped = mapIpcName(name);
    if (mapped.empty()) {
        return false;
    }
    struct stat st {};
    return ::stat(("/dev/shm/" + mapped).c_str(), &st) == 0;
}

SharedSection::OpenResult SharedSection::openExistingWhole(std::string_view name) {
    return open(name, 0, false, {}, true);
}

SharedSection::OpenResult SharedSection::open(std::string_view name, std::size_t size,
                                              bool mayCreate, const Initializer& initialize,
                                              bool wholeSection, std::uint32_t accessMode) {
    const mode_t mode = sanitizedMode(accessMode);
    if (int left = injectedFailures.load(); left > 0) {
        injectedFailures.store(left - 1);
        return {nullptr, injectedError.load()};
    }
    const std::string mapped = mapIpcName(name);
    if (mapped.empty() || (size == 0 && !wholeSection)) {
        return {nullptr, win32::kInvalidParameter};
    }

    GuardLock guard(guardPath(mapped), mode);
    if (!guard.held()) {
        return {nullptr, win32::fromErrno(errno)};
    }

    int usersFd = openLockFile(usersPath(mapped), mode);
    if (usersFd < 0) {
        return {nullptr, win32::fromErrno(errno)};
    }
    // Nobody else uses the name when the users lock can be taken exclusively:
    // whatever section exists then was left behind by crashed processes.
    const bool nobodyElse = ::flock(usersFd, LOCK_EX | LOCK_NB) == 0;
    if (nobodyElse) {
        ::shm_unlink(shmName(mapped).c_str());
        if (!mayCreate) {
            // Nobody uses the name: leave no lock files behind either.
            ::unlink(usersPath(mapped).c_str());
            guard.removeFile();
            ::flock(usersFd, LOCK_UN);
            ::close(usersFd);
            return {nullptr, win32::kFileNotFound};
        }
    }

    bool created = false;
    int fd = -1;
    if (nobodyElse) {
        fd = ::shm_open(shmName(mapped).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        created = fd >= 0;
        if (created && mode != 0600) {
            ::fchmod(fd, mode);
        }
    } else {
        fd = ::shm_open(shmName(mapped).c_str(), O_RDWR | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        const std::uint32_t error = win32::fromErrno(errno);
        ::flock(usersFd, LOCK_UN);
        ::close(usersFd);
        return {nullptr, error};
    }

    struct stat st {};
    if (created) {
        if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
            const std::uint32_t error = win32::fromErrno(errno);
            ::close(fd);
            ::shm_unlink(shmName(mapped).c_str());
            ::flock(usersFd, LOCK_UN);
            ::close(usersFd);
            return {nullptr, error};
        }
    } else if (::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < size ||
               (wholeSection && st.st_size <= 0)) {
        ::close(fd);
        ::flock(usersFd, LOCK_UN);
        ::close(usersFd);
        return {nullptr, win32::kInvalidParameter};
    } else if (wholeSection) {
        size = static_cast<std::size_t>(st.st_size);
    }

    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    const int mapErrno = errno;
    ::close(fd);
    if (data == MAP_FAILED) {
        if (created) {
            ::shm_unlink(shmName(mapped).c_str());
        }
        ::flock(usersFd, LOCK_UN);
        ::close(usersFd);
        return {nullptr, win32::fromErrno(mapErrno)};
    }
    if (created && initialize) {
        initialize(data, size);
    }
    // Everyone who maps the section holds the users lock shared.
    ::flock(usersFd, LOCK_SH);

    std::unique_ptr<SharedSection> section(new SharedSection());
    section->data_ = data;
    section->size_ = size;
    section->created_ = created;
    section->usersLockFd_ = usersFd;
    section->mappedName_ = mapped;
    section->openerPid_ = static_cast<int>(::getpid());
    SharedSectionExit::instance().add(section.get());
    return {std::move(section), 0};
}

SharedSection::~SharedSection() {
    SharedSectionExit::instance().remove(this);
    ::munmap(data_, size_);
    GuardLock guard(guardPath(mappedName_));
    // The last user removes the section; with others still there the exclusive
    // try fails and the section stays.
    if (guard.held() && ::flock(usersLockFd_, LOCK_EX | LOCK_NB) == 0) {
        ::shm_unlink(shmName(mappedName_).c_str());
        ::unlink(usersPath(mappedName_).c_str());
        guard.removeFile();
    }
    ::flock(usersLockFd_, LOCK_UN);
    ::close(usersLockFd_);
}

}  // namespace platform
