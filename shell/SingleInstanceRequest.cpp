/*
 * Turns a launch's file paths into the bytes sent to the running instance, and those bytes back
 * into a request. Decoding moves one offset through the buffer and checks each count and length
 * against the bytes left before using it. A failed check returns a fresh Invalid request, so paths
 * gathered up to then are dropped.
 */
#include "shell/SingleInstanceRequest.h"

#include <QtEndian>

namespace shell {
namespace {

void appendU32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

quint32 readU32(const QByteArray& bytes, qsizetype offset) {
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

DecodedLaunchRequest invalid(const QString& why) {
    DecodedLaunchRequest request;
    request.kind = DecodedLaunchRequest::Kind::Invalid;
    request.error = why;
    return request;
}

}  // namespace

QByteArray buildSingleInstanceRequest(const QStringList& filePaths) {
    if (filePaths.isEmpty()) {
        return QByteArray(kActivateRequest);
    }
    // The single path "/a" becomes 12 bytes: 00 00 00 01, 00 00 00 04, 00 2F 00 61.
    QByteArray out;
    appendU32(out, static_cast<quint32>(filePaths.size()));
    for (const QString& path : filePaths) {
        const qsizetype units = path.size();
        // The length counts bytes, two per UTF-16 unit, so a character outside the basic plane
        // adds 4.
        appendU32(out, static_cast<quint32>(units * 2));
        const char16_t* text = reinterpret_cast<const char16_t*>(path.utf16());
        for (qsizetype i = 0; i < units; ++i) {
            char be[2];
            qToBigEndian<quint16>(static_cast<quint16>(text[i]), be);
            out.append(be, 2);
        }
    }
    return out;
}

DecodedLaunchRequest decodeSingleInstanceRequest(const QByteArray& bytes) {
    if (bytes == QByteArray(kActivateRequest)) {
        DecodedLaunchRequest request;
        request.kind = DecodedLaunchRequest::Kind::Activate;
        return request;
    }
    if (bytes.size() < 4) {
        return invalid(QStringLiteral("shorter than a path count"));
    }
    // With 12 bytes received at most (12 - 4) / 4 = 2 paths can follow, which bounds the reserve
    // below. A count of 0 passes and gives an empty list.
    const quint32 count = readU32(bytes, 0);
    // Every path takes at least its 4-byte length.
    if (count > static_cast<quint64>(bytes.size() - 4) / 4) {
        return invalid(QStringLiteral("path count %1 exceeds what %2 bytes can hold")
                           .arg(count)
                           .arg(bytes.size()));
    }
    DecodedLaunchRequest request;
    request.kind = DecodedLaunchRequest::Kind::FileList;
    request.filePaths.reserve(static_cast<qsizetype>(count));
    qsizetype offset = 4;
    for (quint32 i = 0; i < count; ++i) {
        if (bytes.size() - offset < 4) {
            return invalid(QStringLiteral("path %1 has no length").arg(i));
        }
        const quint32 length = readU32(bytes, offset);
        offset += 4;
        // Tested before the parity check, which would otherwise report this odd value as a bad
        // length.
        if (length == 0xFFFFFFFFu) {
            return invalid(QStringLiteral("path %1 is a null string").arg(i));
        }
        // The offset never exceeds the size here, so the difference is not negative and the cast
        // keeps its value. Length 0 is accepted as an empty path.
        if (length % 2 != 0 || length > static_cast<quint64>(bytes.size() - offset)) {
            return invalid(QStringLiteral("path %1 has a bad byte length %2").arg(i).arg(length));
        }
        QString path(static_cast<qsizetype>(length / 2), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(path.data());
        for (quint32 unit = 0; unit < length / 2; ++unit) {
            out[unit] = static_cast<char16_t>(qFromBigEndian<quint16>(bytes.constData() + offset));
            offset += 2;
        }
        request.filePaths.append(path);
    }
    if (offset != bytes.size()) {
        return invalid(QStringLiteral("%1 bytes follow the last path").arg(bytes.size() - offset));
    }
    return request;
}

}  // namespace shell
