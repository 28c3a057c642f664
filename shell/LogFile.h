#pragma once

#include <functional>

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace shell {

// The desktop program's log: every Qt message is appended to one UTF-8 text
// file ("morvane_log.txt" in the application folder) as
//   "yyyy-MM-dd hh:mm:ss.zzz " + level tag + message + " (" file ":" line ")\n"
// with the tags "[调试] ", "[提示] ", "[警告] ", "[错误] ", "[严重错误] ".
// The file is opened and closed once per message, so it is complete up to
// the last message when the process dies.
//
// Threads: logMessageHandler runs on whichever thread logs; lines are
// serialised by a mutex so two lines never interleave. setLogFilePath and
// rotateLogFile are called by main before the handler is installed.

using Clock = std::function<QDateTime()>;

enum class RotateOutcome {
    Created = 1,   // no file before: created empty
    Kept,          // younger than the limit (or created in the future): appended to
    Recreated,     // old enough: deleted and created empty
    AgeUnknown,    // creation time unavailable: kept
    RemoveFailed,  // old but could not be deleted: kept
    CreateFailed,  // could not be created
};

// Creates the folder when missing; deletes and recreates the file when it was
// created `ageLimitHours` or more whole hours before `now()`. Its messages go
// to Qt's current message output (call it before installing the handler).
// The creation time is the file system's birth time; where the file system
// keeps none, the time stamp of the file's first log line stands in, and for
// an empty file its last modification.
RotateOutcome rotateLogFile(const QString& path, int ageLimitHours,
                            const Clock& now = &QDateTime::currentDateTime);

// The time at which the log file was created, as used by rotateLogFile;
// invalid when unknown.
QDateTime logFileCreationTime(const QString& path);

// One formatted log line (with its line feed).
QByteArray formatLogLine(const QDateTime& time, QtMsgType type, const char* file, int line,
                         const QString& message);

// The file the handler appends to.
void setLogFilePath(const QString& path);
QString logFilePath();

// The Qt message handler. A line that cannot be written to the file goes to
// standard error instead, after one explanatory line there.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

}  // namespace shell
