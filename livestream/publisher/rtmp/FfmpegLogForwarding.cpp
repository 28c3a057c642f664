/*
 * Collects FFmpeg's log fragments into whole lines, masks them and hands them to Qt's log.
 * logCallback appends each fragment to one process-wide buffer under the forwarder's mutex, cuts
 * finished lines out of it, runs them through maskLogLine with copies of the registered secrets,
 * and emits them after the mutex is released. addLogSecret and removeLogSecret change the same
 * guarded map, so a secret has to be registered before a line that may hold it is finished.
 */
#include "livestream/publisher/rtmp/FfmpegLogForwarding.h"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <mutex>

#include <QtCore/QDebug>
#include <QtCore/QString>

#include "livestream/publisher/SecretWipe.h"

extern "C" {
#include <libavutil/log.h>
}

namespace livestream {

namespace {

constexpr const char kMask[] = "****";

struct Forwarder {
    std::mutex mutex;
    // Guarded by mutex:
    std::map<std::uint64_t, std::string> secrets;
    std::uint64_t nextId = 1;
    std::string pending;  // a line FFmpeg has not finished yet
    int pendingLevel = AV_LOG_INFO;
    int printPrefix = 1;  // av_log_format_line2's state, one per process
};

Forwarder& forwarder() {
    static Forwarder* instance = new Forwarder;  // outlives every FFmpeg caller
    return *instance;
}

bool isAddressCharacter(char c) {
    return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '"' && c != '\'' && c != '<' &&
           c != '>';
}

void emitLine(int level, const std::string& line) {
    const QString text = QStringLiteral("[ffmpeg] ") +
                         QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    if (level <= AV_LOG_WARNING) {
        qWarning().noquote() << text;
    } else {
        qInfo().noquote() << text;
    }
}

void logCallback(void* object, int level, const char* format, va_list arguments) {
    // FFmpeg's level numbers grow as severity falls, so anything above AV_LOG_INFO (32) is verbose
    // or debug output; it is dropped before the mutex is taken.
    if (level > AV_LOG_INFO || level > av_log_get_level()) {
        return;
    }
    Forwarder& f = forwarder();
    std::vector<std::pair<int, std::string>> lines;
    {
        std::lock_guard<std::mutex> lock(f.mutex);
        char buffer[1024];
        va_list copy;
        va_copy(copy, arguments);
        const int length =
            av_log_format_line2(object, level, format, copy, buffer, sizeof buffer, &f.printPrefix);
        va_end(copy);
        if (length < 0) {
            return;
        }
        if (f.pending.empty()) {
            f.pendingLevel = level;
        } else {
            // The lower number is the more severe, so a line begun at info (32) and continued at
            // error (16) is emitted at 16, as a warning.
            f.pendingLevel = std::min(f.pendingLevel, level);
        }
        // The returned length is that of the untruncated text: 1500 with this 1024-byte buffer
        // means that only 1023 characters are there to append.
        f.pending.append(
            buffer, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof buffer - 1));
        std::vector<std::string> secrets;
        std::size_t newline;
        while ((newline = f.pending.find('\n')) != std::string::npos) {
            if (secrets.empty()) {
                for (const auto& [id, secret] : f.secrets) {
                    secrets.push_back(secret);
                }
            }
            std::string line = f.pending.substr(0, newline);
            f.pending.erase(0, newline + 1);
            lines.emplace_back(f.pendingLevel, maskLogLine(std::move(line), secrets));
        }
        // A line that never ends is cut, so a secret cannot wait here forever.
        if (f.pending.size() > 4096) {
            lines.emplace_back(f.pendingLevel, maskLogLine(std::move(f.pending), secrets));
            f.pending.clear();
        }
        for (auto& secret : secrets) {
            wipeString(secret);
        }
    }
    // Qt's logging runs without the mutex, so a slow message handler does not hold up other
    // threads that log.
    for (const auto& [lineLevel, line] : lines) {
        if (!line.empty()) {
            emitLine(lineLevel, line);
        }
    }
}

}  // namespace

void installFfmpegLogForwarding() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&logCallback); });
}

std::uint64_t addLogSecret(const std::string& secret) {
    if (secret.empty()) {
        return 0;
    }
    Forwarder& f = forwarder();
    std::lock_guard<std::mutex> lock(f.mutex);
    const std::uint64_t id = f.nextId++;
    f.secrets.emplace(id, secret);
    return id;
}

void removeLogSecret(std::uint64_t id) {
    if (id == 0) {
        return;
    }
    Forwarder& f = forwarder();
    std::lock_guard<std::mutex> lock(f.mutex);
    const auto it = f.secrets.find(id);
    if (it != f.secrets.end()) {
        wipeString(it->second);
        f.secrets.erase(it);
    }
}

std::string maskLogLine(std::string line, const std::vector<std::string>& secrets) {
    std::vector<const std::string*> ordered;
    for (const auto& secret : secrets) {
        if (!secret.empty()) {
            ordered.push_back(&secret);
        }
    }
    // Longest first: with the secrets abc and abcdef, masking abc first would turn abcdef into
    // ****def and leave its tail readable.
    std::sort(ordered.begin(), ordered.end(),
              [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
    for (const std::string* secret : ordered) {
        std::size_t at = 0;
        while ((at = line.find(*secret, at)) != std::string::npos) {
            line.replace(at, secret->size(), kMask);
            // Stepping over the mask keeps a secret made of asterisks from being found in it again
            // without end.
            at += sizeof kMask - 1;
        }
    }
    std::size_t scheme = 0;
    while ((scheme = line.find("://", scheme)) != std::string::npos) {
        std::size_t end = scheme + 3;
        while (end < line.size() && isAddressCharacter(line[end])) {
            ++end;
        }
        const std::size_t query = line.find('?', scheme + 3);
        if (query != std::string::npos && query < end) {
            line.replace(query, end - query, std::string("?") + kMask);
            end = query + sizeof kMask;
        }
        scheme = end;
    }
    return line;
}

}  // namespace livestream
