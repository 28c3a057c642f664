/*
 * Keeps one error code per thread and translates errno values to Windows error numbers. The two
 * parts are independent: fromErrno only returns a code, and a caller that wants it remembered
 * passes it to setLastError.
 */
#include "platform/base/LastError.h"

#include <cerrno>

#include "platform/base/Win32Error.h"

namespace platform {

namespace {
// Each new thread starts at 0, and a later success does not reset the value unless setLastError is
// called.
thread_local std::uint32_t tlsLastError = 0;
}

void setLastError(std::uint32_t code) {
    tlsLastError = code;
}

std::uint32_t lastError() {
    return tlsLastError;
}

namespace win32 {

// Several errno values can share a code, so the mapping cannot be reversed: EACCES and EPERM both
// give kAccessDenied.
std::uint32_t fromErrno(int errnoValue) {
    switch (errnoValue) {
        case 0:
            return kSuccess;
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
            return kPathNotFound;
        case EACCES:
        case EPERM:
            return kAccessDenied;
        case EBADF:
            return kInvalidHandle;
        case ENOMEM:
            return kNotEnoughMemory;
        case EINVAL:
        case ENAMETOOLONG:
            return kInvalidParameter;
        case EEXIST:
            return kAlreadyExists;
        case EBUSY:
        case EAGAIN:
            return kBusy;
        case ETIMEDOUT:
            return kTimeout;
        case ENOSPC:
            return kOutOfMemory;
        case ENOSYS:
        case EOPNOTSUPP:
            return kNotSupported;
        case ENOEXEC:
            return kBadExeFormat;
        case ELOOP:
            return kCantResolveFilename;
        default:
            return kGenFailure;
    }
}

}  // namespace win32
}  // namespace platform
