/*
 * Holds the playlist as process-wide state and works out how edits and new batches change it.
 * planPlaylistOperation() changes nothing itself: it returns a PlaylistEdit that the caller has to
 * carry out on the list and on playingVideoIndex. Call batchRefusalCode() before
 * addBatchToPlaylist(), which checks neither errors nor orientation and leaves playingVideoIndex
 * as it was.
 */
#include "localmedia/playlist/LocalPlaylist.h"

#include <algorithm>

namespace localmedia {

std::atomic<int> playingVideoIndex{0};

std::vector<LocalMediaItem>& localPlaylist() {
    static std::vector<LocalMediaItem> list;
    return list;
}

bool& localPlaylistPortrait() {
    static bool portrait = false;
    return portrait;
}

bool& playlistPanelShown() {
    static bool shown = true;
    return shown;
}

PlaylistEdit planPlaylistOperation(PlaylistOperation operation, int selected, int count,
                                   int rowCount, int playing, bool playbackLoaded) {
    PlaylistEdit edit;
    edit.playingIndex = playing;
    edit.selectedIndex = selected;
    // Every touched position must exist in the list and among the rows.
    const int n = std::min(count, rowCount);
    auto swapWith = [&](int other, int selectedAfter) {
        edit.applies = true;
        edit.first = selected;
        edit.second = other;
        if (playing == selected) {
            edit.playingIndex = other;
        } else if (playing == other) {
            edit.playingIndex = selected;
        }
        edit.selectedIndex = selectedAfter;
    };
    switch (operation) {
        case PlaylistOperation::MoveUp:
            if (selected >= 1 && selected < n) {
                swapWith(selected - 1, selected - 1);
            }
            break;
        case PlaylistOperation::MoveDown:
            if (selected >= 0 && selected < n - 1 && selected + 1 < count) {
                swapWith(selected + 1, selected + 1);
            }
            break;
        case PlaylistOperation::PinTop:
            if (selected >= 1 && selected < n) {
                swapWith(0, 0);
            }
            break;
        case PlaylistOperation::PinBottom:
            // The target is the last list entry, not the last row, so the pin does not apply when
            // that entry has no row.
            if (selected >= 0 && selected < count - 1 && count - 1 < rowCount) {
                swapWith(count - 1, count - 1);
            }
            break;
        case PlaylistOperation::Delete:
            if (selected < 0 || selected >= n) {
                break;
            }
            if (selected == playing && playbackLoaded) {
                edit.refusedPlayingDelete = true;
                break;
            }
            edit.applies = true;
            edit.first = selected;
            // Entries after the deleted one move up by one: with playing 3, deleting 1 gives 2.
            if (selected < playing) {
                --edit.playingIndex;
            }
            // Keeps the index inside the shortened list: deleting the last of 5 entries while
            // playing is 4 and no file is loaded gives min(4, 3) = 3. A list that becomes empty
            // gives 0, since count - 2 would be -1.
            edit.playingIndex = count - 1 == 0 ? 0 : std::min(edit.playingIndex, count - 2);
            edit.selectedIndex = -1;
            break;
    }
    return edit;
}

int batchRefusalCode(const LocalMediaBatchResult& result, bool appending) {
    switch (result.errorKind) {
        case LocalMediaBatchResult::kNone:
            break;
        case LocalMediaBatchResult::kNoUsableVideo:
            return 25;
        case LocalMediaBatchResult::kOrientationConflict:
            return 0;
        default:
            return 8;
    }
    if (result.items.isEmpty()) {
        return 8;
    }
    // 0 is a notice code here, so callers must compare with -1 to learn that the batch can join.
    if (appending && !localPlaylist().empty() && localPlaylistPortrait() != result.portrait) {
        return 0;
    }
    return -1;
}

int addBatchToPlaylist(const LocalMediaBatchResult& result, bool replace) {
    std::vector<LocalMediaItem>& list = localPlaylist();
    if (replace) {
        list.clear();
    }
    // A replaced list was just cleared, so it takes this path too. The check must come before the
    // loop, which fills the list.
    if (list.empty()) {
        localPlaylistPortrait() = result.portrait;
    }
    const int first = static_cast<int>(list.size());
    for (const LocalMediaProbeItem& probed : result.items) {
        list.push_back(LocalMediaItem{
            probed.durationSeconds, probed.path,
            probed.thumbnail.isNull() ? QPixmap() : QPixmap::fromImage(probed.thumbnail)});
    }
    return first;
}

}  // namespace localmedia
