/*
 * Replaces an over-age log file at start-up, then appends each Qt message to the current one.
 * Rotation works only on the path it is given, while the handler uses the path stored by
 * setLogFilePath, so a caller has to pass the same path to both. The stored path and the failure
 * flag are shared between threads and are touched only with gLogMutex held.
 */
#include "shell/LogFile.h"

#include <cstdio>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace shell {
namespace {

QMutex gLogMutex;
// Guarded by gLogMutex:
QString gLogFilePath;
// Limits the explanation to one per run of failures; a successful open or a new path clears it.
bool gReportedOpenFailure = false;

const char* levelTag(QtMsgType type) {
    switch (type) {
        case QtDebugMsg:
            return "[调试] ";
        case QtInfoMsg:
            return "[提示] ";
        case QtWarningMsg:
            return "[警告] ";
        case QtCriticalMsg:
            return "[错误] ";
        case QtFatalMsg:
            return "[严重错误] ";
    }
    return "";
}

QDateTime firstLineTime(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The stamp "yyyy-MM-dd hh:mm:ss.zzz" is 10 + 1 + 12 = 23 characters. It must match the start
    // of what formatLogLine writes; shorter or different text parses to an invalid time.
    const QByteArray head = file.read(23);
    return QDateTime::fromString(QString::fromLatin1(head),
                                 QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// WriteOnly without Append truncates, so rotateLogFile calls this only when the file is absent or
// just removed.
bool createEmpty(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Text);
}

}  // namespace

QDateTime logFileCreationTime(const QString& path) {
    const QFileInfo info(path);
    QDateTime created = info.birthTime();
    if (created.isValid()) {
        return created;
    }
    created = firstLineTime(path);
    if (created.isValid()) {
        return created;
    }
    // A file with content but no readable stamp falls through to an invalid time, which rotation
    // treats as unknown age.
    if (info.size() == 0) {
        return info.lastModified();
    }
    return {};
}

RotateOutcome rotateLogFile(const QString& path, int ageLimitHours, const Clock& now) {
    const QFileInfo info(path);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        folder.mkpath(QStringLiteral("."));
    }
    if (info.exists()) {
        const QDateTime created = logFileCreationTime(path);
        if (!created.isValid()) {
            qWarning() << "Unable to determine file creation time, skipping age check.";
            return RotateOutcome::AgeUnknown;
        }
        // Integer division drops the part hour. With a limit of 5, an age of 4 h 59 min gives
        // 17940 / 3600 = 4 and the file stays; 5 h gives 18000 / 3600 = 5 and it is replaced.
        const qint64 ageHours = created.secsTo(now()) / 3600;
        if (ageHours < ageLimitHours) {
            return RotateOutcome::Kept;
        }
        if (!QFile::remove(path)) {
            qWarning() << "Failed to remove old log file.";
            return RotateOutcome::RemoveFailed;
        }
        qDebug() << "Old log file removed due to age.";
        if (!createEmpty(path)) {
            qWarning() << "Failed to create new log file:" << path;
            return RotateOutcome::CreateFailed;
        }
        qDebug() << "New log file created:" << path;
        return RotateOutcome::Recreated;
    }
    if (!createEmpty(path)) {
        qWarning() << "Failed to create log file:" << path;
        return RotateOutcome::CreateFailed;
    }
    qDebug() << "Log file created:" << path;
    return RotateOutcome::Created;
}

QByteArray formatLogLine(const QDateTime& time, QtMsgType type, const char* file, int line,
                         const QString& message) {
    QByteArray out = time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")).toUtf8();
    out += levelTag(type);
    out += message.toUtf8();
    out += " (";
    if (file != nullptr) {
        out += file;
    }
    out += ':';
    out += QByteArray::number(line);
    out += ")\n";
    return out;
}

void setLogFilePath(const QString& path) {
    QMutexLocker lock(&gLogMutex);
    gLogFilePath = path;
    gReportedOpenFailure = false;
}

QString logFilePath() {
    QMutexLocker lock(&gLogMutex);
    return gLogFilePath;
}

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArray line =
        formatLogLine(QDateTime::currentDateTime(), type, context.file, context.line, message);
    // The mutex is not recursive: logging through Qt while it is held would re-enter this handler
    // and deadlock, so failures below go straight to stderr.
    QMutexLocker lock(&gLogMutex);
    QFile file(gLogFilePath);
    if (!gLogFilePath.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line);
        file.close();
        gReportedOpenFailure = false;
        return;
    }
    if (!gReportedOpenFailure) {
        gReportedOpenFailure = true;
        const QByteArray why =
            formatLogLine(QDateTime::currentDateTime(), QtWarningMsg, nullptr, 0,
                          QStringLiteral("[shell/log] log file %1 cannot be opened for appending "
                                         "(%2); messages go to standard error")
                              .arg(gLogFilePath, file.errorString()));
        std::fwrite(why.constData(), 1, static_cast<size_t>(why.size()), stderr);
    }
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace shell
