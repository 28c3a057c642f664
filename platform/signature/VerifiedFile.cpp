/*
 * Opens a file, reads its detached signature, copies the file into a sealed memory file and checks
 * the signature over that copy. The order matters: the seals go on before the bytes are mapped and
 * verified, so the verified bytes can't differ from those handed out. Each step that fails returns
 * a Result without a file, while scoped descriptors close whatever was open. On success the
 * descriptor moves into the VerifiedFile, which closes it at the end of its life.
 */
#include "platform/signature/VerifiedFile.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Win32Error.h"

// Kernels that restrict executable memory files want this flag to allow
// running the copy; older ones refuse it as unknown (EINVAL).
#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

namespace platform {
namespace {

class ScopedFd {
public:
    explicit ScopedFd(int fd) : fd_(fd) {}
    ~ScopedFd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    ScopedFd(ScopedFd&&) = delete;
    ScopedFd& operator=(ScopedFd&&) = delete;

    int get() const { return fd_; }
    // Leaves -1 behind, so the destructor doesn't close a descriptor that now has another owner.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// Never follows a link in the last component and never blocks on a FIFO.
int openForReading(const std::string& path) {
    // A link as the last component fails with ELOOP, which readSignature tells apart from other
    // errors. A FIFO or a folder can still open here, so callers check the file type with fstat.
    return open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

int createSealableMemoryFile() {
    // Sealing must be allowed at creation; without that flag the later F_ADD_SEALS would fail with
    // EPERM.
    int fd = memfd_create("verified", MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) {
        fd = memfd_create("verified", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    }
    return fd;
}

bool copyAll(int from, int to) {
    for (;;) {
        // With a null offset, sendfile advances the source's own position, so the next round
        // continues where this one stopped. One call may copy less than the 1 GiB asked for, and
        // only 0 means the end of the file. On failure errno is left for the caller.
        const ssize_t n = sendfile(to, from, nullptr, 1 << 30);
        if (n == 0) {
            return true;
        }
        if (n < 0 && errno != EINTR) {
            return false;
        }
    }
}

VerifiedFile::Result failure(VerifiedFile::Error error, int systemError = 0) {
    VerifiedFile::Result result;
    result.error = error;
    result.systemError = systemError;
    return result;
}

// Reads the detached signature: a regular file of exactly kSignatureBytes.
VerifiedFile::Error readSignature(const std::string& path, Signature& signature, int& systemError) {
    ScopedFd fd(openForReading(path));
    if (fd.get() < 0) {
        systemError = errno;
        // Anything but a link counts as no signature, including a file that exists but can't be
        // opened.
        return errno == ELOOP ? VerifiedFile::Error::MalformedSignature
                              : VerifiedFile::Error::NoSignature;
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != static_cast<off_t>(kSignatureBytes)) {
        return VerifiedFile::Error::MalformedSignature;
    }
    std::size_t have = 0;
    while (have < signature.size()) {
        const ssize_t n = read(fd.get(), signature.data() + have, signature.size() - have);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file became shorter after fstat. There is no errno for that, so
        // systemError becomes 0.
        if (n <= 0) {
            systemError = n < 0 ? errno : 0;
            return VerifiedFile::Error::MalformedSignature;
        }
        have += static_cast<std::size_t>(n);
    }
    return VerifiedFile::Error::None;
}

}  // namespace

VerifiedFile::VerifiedFile(VerifiedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {
}

VerifiedFile& VerifiedFile::operator=(VerifiedFile&& other) noexcept {
    // On self-assignment the code below would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

VerifiedFile::~VerifiedFile() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

VerifiedFile::Result VerifiedFile::load(const std::string& path,
                                        const std::optional<SigningPublicKey>& key) {
    if (!key) {
        return failure(Error::NoKey);
    }
    ScopedFd source(openForReading(path));
    if (source.get() < 0) {
        return failure(Error::FileUnreadable, errno);
    }
    struct stat st {};
    // Asks about the open descriptor rather than the path, so the answer holds for the file that
    // is copied below even if the path changes meanwhile.
    if (fstat(source.get(), &st) != 0) {
        return failure(Error::FileUnreadable, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        // fstat succeeded, so errno says nothing useful; EACCES gives trustCode a reason to
        // translate.
        return failure(Error::FileUnreadable, EACCES);
    }
    // The reads below must block like any file read; O_NONBLOCK only kept
    // the open from waiting on a FIFO.
    fcntl(source.get(), F_SETFL, 0);

    Signature signature{};
    int signatureError = 0;
    const Error signatureResult =
        readSignature(detachedSignaturePath(path), signature, signatureError);
    if (signatureResult != Error::None) {
        return failure(signatureResult, signatureError);
    }

    ScopedFd copy(createSealableMemoryFile());
    if (copy.get() < 0 || !copyAll(source.get(), copy.get())) {
        return failure(Error::System, errno);
    }
    // The size is taken from the copy after sealing, when it can't change any more. The source's
    // earlier size may be out of date if the file grew or shrank during the copy.
    if (fcntl(copy.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) !=
            0 ||
        fstat(copy.get(), &st) != 0) {
        return failure(Error::System, errno);
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* bytes = nullptr;
    // mmap refuses a length of zero, so an empty file is verified with a null pointer and size 0.
    if (size > 0) {
        bytes = mmap(nullptr, size, PROT_READ, MAP_SHARED, copy.get(), 0);
        if (bytes == MAP_FAILED) {
            return failure(Error::System, errno);
        }
    }
    const bool verified = verifyEd25519(bytes, size, signature, *key);
    if (bytes != nullptr) {
        munmap(bytes, size);
    }
    if (!verified) {
        return failure(Error::BadSignature);
    }
    Result result;
    // From here the VerifiedFile closes the descriptor. Its file position is at the end of the
    // data, where the copying left it.
    result.file = VerifiedFile(copy.release(), size);
    return result;
}

std::uint32_t VerifiedFile::trustCode(Error error, int systemError) {
    switch (error) {
        case Error::None:
            return win32::kSuccess;
        case Error::NoKey:
            return win32::kTrustSubjectNotTrusted;
        case Error::NoSignature:
            return win32::kTrustNoSignature;
        case Error::MalformedSignature:
        case Error::BadSignature:
            return win32::kTrustBadDigest;
        case Error::FileUnreadable:
        case Error::System:
            break;
    }
    // An errno of 0 may translate to success; the general failure code keeps a failed load from
    // being reported as a good one.
    const std::uint32_t code = win32::fromErrno(systemError);
    return code == win32::kSuccess ? win32::kGenFailure : code;
}

const char* VerifiedFile::errorName(Error error) {
    switch (error) {
        case Error::None:
            return "verified";
        case Error::NoKey:
            return "no signing key";
        case Error::FileUnreadable:
            return "file unreadable";
        case Error::NoSignature:
            return "no signature";
        case Error::MalformedSignature:
            return "malformed signature";
        case Error::BadSignature:
            return "signature mismatch";
        case Error::System:
            return "system failure";
    }
    return "unknown";
}

}  // namespace platform
