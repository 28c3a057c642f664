#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Reading the program's log from a benchmark: every line starts with its
// time, "yyyy-MM-dd hh:mm:ss.zzz".
namespace bench {

// Milliseconds since the epoch of the first log line holding `text`; -1
// when there is none.
inline qint64 logLineTime(const QString& log, const QString& text) {
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        if (line.contains(text)) {
            const QDateTime time =
                QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
            return time.isValid() ? time.toMSecsSinceEpoch() : -1;
        }
    }
    return -1;
}

}  // namespace bench
