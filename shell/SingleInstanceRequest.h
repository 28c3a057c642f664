#pragma once

#include <QByteArray>
#include <QStringList>

namespace shell {

// The one request a later launch writes to the running instance:
//   activate:  the 8 ASCII bytes "ACTIVATE" (no file paths);
//   file list: u32 big-endian count, then per path a u32 big-endian byte
//              length followed by that many bytes of UTF-16 big-endian text.
// (The same bytes as Qt's data stream of a string list; written by hand so
// they do not depend on the Qt version.)

inline constexpr char kActivateRequest[] = "ACTIVATE";

QByteArray buildSingleInstanceRequest(const QStringList& filePaths);

struct DecodedLaunchRequest {
    enum class Kind { Activate = 1, FileList, Invalid };
    Kind kind = Kind::Invalid;
    QStringList filePaths;  // FileList only
    QString error;          // Invalid only: why
};

// Decodes received bytes. The path count is checked against the bytes
// received before anything is reserved; truncated, odd-length, null or
// trailing data make the request Invalid.
DecodedLaunchRequest decodeSingleInstanceRequest(const QByteArray& bytes);

}  // namespace shell
