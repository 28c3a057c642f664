/*
 * Holds the process-wide playback pointer and duration text, and turns a number of seconds into
 * clock text.
 */
#include "localmedia/player/LocalPlaybackState.h"

namespace localmedia {

std::atomic<LocalPlaybackState*> activeLocalPlayback{nullptr};

QString& localMediaDurationText() {
    static QString text;
    return text;
}

// Each field is cut off, not rounded: 3725 gives 01:02:05 and 59 gives 00:59.
QString formatPlaybackTime(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 rest = seconds % 60;
    const QLatin1Char zero('0');
    if (hours <= 0) {
        return QStringLiteral("%1:%2").arg(minutes, 2, 10, zero).arg(rest, 2, 10, zero);
    }
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, zero)
        .arg(minutes, 2, 10, zero)
        .arg(rest, 2, 10, zero);
}

}  // namespace localmedia
