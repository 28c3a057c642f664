/*
 * Turns a Win32 error number into a fixed English sentence by scanning a constant table of code
 * and text pairs. The first row whose code matches supplies the text; a code without a row gives
 * an empty string. Nothing is written after the table is set up, so calls from several threads
 * need no lock.
 */
#include <utility>

#include "platform/base/Win32Error.h"

namespace platform::win32 {

std::string errorText(std::uint32_t code) {
    // Static, so the table is set up once and not on each call. Row order has no meaning while
    // codes are distinct; if two rows shared a code, the later one would never be reached.
    static const std::pair<std::uint32_t, const char*> kTexts[] = {
        {kSuccess, "The operation completed successfully."},
        {kFileNotFound, "The file cannot be found."},
        {kPathNotFound, "The path cannot be found."},
        {kAccessDenied, "Access is denied."},
        {kInvalidHandle, "The handle is not valid."},
        {kNotEnoughMemory, "There is not enough memory to complete the operation."},
        {kBadFormat, "The program has a format that cannot be used."},
        {kInvalidData, "The data is not valid."},
        {kOutOfMemory, "There is not enough storage to complete the operation."},
        {kNotReady, "The device is not ready."},
        {kGenFailure, "A device attached to the system is not working."},
        {kSharingViolation, "The file is being used by another process."},
        {kNotSupported, "The request is not supported."},
        {kInvalidParameter, "A parameter is not valid."},
        {kInsufficientBuffer, "The data area passed is too small."},
        {kModNotFound, "The module cannot be found."},
        {kProcNotFound, "The procedure cannot be found."},
        {kBusy, "The resource is in use."},
        {kAlreadyExists, "The file already exists."},
        {kBadExeFormat, "The file is not a program that can be run."},
        {kWaitTimeout, "The wait operation timed out."},
        {kNotOwner, "The caller does not own the mutex."},
        {kPipeBusy, "All pipe instances are busy."},
        {kOperationAborted, "The operation was aborted."},
        {kDllInitFailed, "A library failed to initialise."},
        {kElevationRequired, "The operation requires elevation."},
        {kCancelled, "The operation was cancelled by the user."},
        {kTimeout, "The operation returned because the time-out period expired."},
        {kCantResolveFilename, "The name of the file cannot be resolved."},
        {kTrustSubjectNotTrusted, "No signing key is configured, so the file cannot be trusted."},
        {kTrustNoSignature, "The file carries no signature."},
        {kTrustBadDigest, "The file's signature does not match its contents."},
    };
    for (const auto& [known, text] : kTexts) {
        if (known == code) {
            return text;
        }
    }
    // An empty string marks an unlisted code, so a caller that shows messages needs its own
    // fallback, such as printing the number.
    return {};
}

}  // namespace platform::win32
