#pragma once

#include <atomic>
#include <vector>

#include <QPixmap>
#include <QString>

#include "localmedia/probe/LocalMediaBatch.h"

// The process-wide playlist of the local player: the entries the preview
// window plays one after the other, their shared orientation, and the index
// of the entry that plays or was last started. Not persisted: the list is
// empty at every start (only the last import folder survives, through the
// settings value CacheInfo/lastpath).
//
// The list operations (move, pin, delete) are planned by a pure function so
// that the playlist panel and its tests share one rule for where the
// playing index goes.
//
// Threads: the GUI thread only; playingVideoIndex is an atomic because the
// preview window and the panel read it from their handlers.
namespace localmedia {

struct LocalMediaItem {
    qint64 durationSeconds = 0;
    QString path;       // cleaned absolute path
    QPixmap thumbnail;  // null when the probe found no picture
};

std::vector<LocalMediaItem>& localPlaylist();
// Orientation of every entry (true portrait); set when entries are added to
// an empty list or the list is replaced.
bool& localPlaylistPortrait();
// Index of the entry that plays or was last started; 0 for an empty list.
extern std::atomic<int> playingVideoIndex;
// The playlist panel is shown (its hide button clears it).
bool& playlistPanelShown();

enum class PlaylistOperation {
    MoveUp = 1,
    MoveDown,
    PinTop,
    PinBottom,
    Delete,
};

// What one list operation does. For the moves and pins the entries at
// `first` and `second` swap places (a pin is a swap with the end, not a
// rotation); for a delete `first` is erased.
struct PlaylistEdit {
    bool applies = false;
    // Deleting the loaded entry is refused (the panel shows a notice).
    bool refusedPlayingDelete = false;
    int first = -1;
    int second = -1;
    int playingIndex = 0;
    int selectedIndex = -1;
};

// Plans `operation` on the selected entry `selected` of a list of `count`
// entries shown by `rowCount` rows, while the entry at `playing` plays or
// was last started (`playbackLoaded`: a file is loaded in the player).
// Operations whose precondition fails do not apply and change nothing.
PlaylistEdit planPlaylistOperation(PlaylistOperation operation, int selected, int count,
                                   int rowCount, int playing, bool playbackLoaded);

// The notice code for a probed batch that cannot join the playlist, the
// same for every importer: 25 (file not supported) for unusable video, 0
// (portrait and landscape mixed) for an orientation conflict, 8 (video
// information unreadable) for any other error or a batch without files,
// and 0 when `appending` to a non-empty list of the other orientation (the
// list may have changed while the batch ran). -1 when the batch can join.
int batchRefusalCode(const LocalMediaBatchResult& result, bool appending);

// Puts the batch's files into the playlist: with `replace` the list becomes
// exactly them and takes their orientation, otherwise they are appended
// (an empty list takes their orientation). Returns the index of the first
// new entry.
int addBatchToPlaylist(const LocalMediaBatchResult& result, bool replace);

}  // namespace localmedia
