#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The batch probe of local media files before they join the playlist.
//
// Each file must be a readable regular file with a decodable video stream
// that the player can show: a picture size and pixel format within the
// player's limits (LocalMediaLimits: 8 to 4096 pixels a side, at most
// 8294400 pixels, every resolution tier a valid layout), and, for the sound
// the player would play beside it, a decoder that opens and a layout the
// player's resampler takes. Its duration is measured, a thumbnail of at most 320 x 180 is
// decoded from the middle of the file, and its orientation classified (a
// square picture is landscape).
// All files of a batch, and with checkAgainstList the playlist too, must
// share one orientation. A batch succeeds as a whole or fails at its first
// bad file; a failed batch never returns a partial list.
//
// Files are opened with FFmpeg's "file" protocol only, so a playlist-type
// file cannot make the probe reach the network.
//
// Threads: loadLocalMediaBatch is reentrant and shares nothing; it is meant
// to run as a job on Qt's global thread pool, whose result reaches the GUI
// thread through a QFutureWatcher.
namespace localmedia {

struct LocalMediaProbeItem {
    qint64 durationSeconds = 0;  // whole seconds, rounded up; 0 unknown
    QString path;                // absolute, cleaned
    QImage thumbnail;            // RGB888, at most 320 x 180; null when none
    bool portrait = false;       // width < height
};

struct LocalMediaBatchResult {
    enum ErrorKind : int {
        kNone = 0,
        // Missing, not a regular file, cannot be opened, or its stream
        // information cannot be read.
        kUnreadable = 1,
        // No usable video: no video stream, a size or pixel format the
        // player cannot show, no decoder for the pictures or the sound.
        kNoUsableVideo = 2,
        kOrientationConflict = 3,
    };

    QList<LocalMediaProbeItem> items;  // empty unless errorKind is 0
    int errorKind = kNone;
    // The file at which the batch stopped: for a missing file as the caller
    // gave it, otherwise cleaned and absolute; empty on success.
    QString failedPath;
    bool portrait = false;  // orientation of the batch's first accepted file
};

LocalMediaBatchResult loadLocalMediaBatch(const QStringList& paths, bool checkAgainstList,
                                          bool listPortrait);

// The folder a file dialog for local media opens in: `lastFolder` itself
// when it names an existing folder, its folder when it names an existing
// file (both cleaned and absolute), otherwise the user's movies folder, or
// the home folder when there is none.
QString localMediaDialogFolder(const QString& lastFolder);

}  // namespace localmedia
