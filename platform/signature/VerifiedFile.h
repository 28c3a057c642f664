#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/signature/SigningKey.h"

namespace platform {

// A private, unchangeable copy of a file whose detached signature (see
// SigningKey.h) verified against a pinned key.
//
// load() opens the file once, without following a symbolic link, copies its
// bytes into an anonymous memory file, seals that copy against any change,
// and verifies the signature over the sealed bytes. What is verified is
// therefore exactly what a later user of fd() reads or runs: replacing,
// editing or re-linking the original path after load() changes nothing
// (SpawnOptions::executableFd runs the copy).
//
// Threads: one thread at a time per object.
class VerifiedFile {
public:
    enum class Error {
        None = 1,
        NoKey,               // no public key to verify with
        FileUnreadable,      // missing, a symbolic link, not a regular file, or unreadable
        NoSignature,         // "<path>.sig" is missing or unreadable
        MalformedSignature,  // "<path>.sig" is not a regular file of exactly 64 bytes
        BadSignature,        // the signature does not verify over the file's bytes
        System,              // the private copy could not be made
    };
    struct Result;  // below: it holds a VerifiedFile

    VerifiedFile(const VerifiedFile&) = delete;
    VerifiedFile& operator=(const VerifiedFile&) = delete;
    VerifiedFile(VerifiedFile&& other) noexcept;
    VerifiedFile& operator=(VerifiedFile&& other) noexcept;
    ~VerifiedFile();

    static Result load(const std::string& path, const std::optional<SigningPublicKey>& key);

    // The sealed copy (close-on-exec; read-only in effect). Owned by this object.
    int fd() const { return fd_; }
    std::size_t size() const { return size_; }

    // The trust code a caller shows for a failed load: kTrustSubjectNotTrusted
    // for NoKey, kTrustNoSignature for NoSignature, kTrustBadDigest for a
    // malformed or wrong signature, the file system's code otherwise.
    static std::uint32_t trustCode(Error error, int systemError);
    static const char* errorName(Error error);

private:
    VerifiedFile(int fd, std::size_t size) : fd_(fd), size_(size) {}

    int fd_ = -1;
    std::size_t size_ = 0;
};

struct VerifiedFile::Result {
    std::optional<VerifiedFile> file;
    Error error = Error::None;
    int systemError = 0;  // errno behind FileUnreadable, NoSignature and System
};

}  // namespace platform
