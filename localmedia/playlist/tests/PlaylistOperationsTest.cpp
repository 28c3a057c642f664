// Where the playing index and the selection go under each list operation.

#include <gtest/gtest.h>

#include "localmedia/playlist/LocalPlaylist.h"
#include "localmedia/tests/support/PlaybackHarness.h"

namespace localmedia {
namespace {

// Feeds plain numbers to planPlaylistOperation, so no widget or global list is involved. The rule
// behind the expected values is that both indexes follow their entries: a swap moves the selection
// to the partner's place, and the playing index changes when its entry is one of the two, or when
// an entry before it is deleted.
TEST(PlaylistOperationsTest, Table) {
    using Op = PlaylistOperation;
    struct Case {
        const char* name;
        Op operation;
        // An index of -1 means no selection, on the way in and on the way out; a delete that
        // applies ends with it.
        int selected;
        int count;
        // Number of rows the panel has built so far. With 4 entries but 2 rows the operation must
        // not apply, even though the selected index 1 is valid for both.
        int rows;
        int playing;
        // Whether a file is loaded, as opposed to merely started last. It decides if deleting the
        // entry at the playing index is refused.
        bool loaded;
        bool applies;
        int first;
        int second;
        int playingAfter;
        int selectedAfter;
        bool refused;
    };
    // Moving entry 1 up onto playing entry 0 yields the swap pair 1 and 0, playing index 1 and
    // selection 0. Deleting entry 2 of 3 while it is the last-started one leaves no entry 2, so
    // the playing index drops to 1; with a single entry it stays 0.
    const Case cases[] = {
        {"move up swaps with the one above", Op::MoveUp, 2, 4, 4, 0, true, true, 2, 1, 0, 1, false},
        {"move up of the playing entry", Op::MoveUp, 1, 3, 3, 1, true, true, 1, 0, 0, 0, false},
        {"move up onto the playing entry", Op::MoveUp, 1, 3, 3, 0, true, true, 1, 0, 1, 0, false},
        {"move up of the first does nothing", Op::MoveUp, 0, 3, 3, 0, true, false, -1, -1, 0, 0,
         false},
        {"move down of the playing entry", Op::MoveDown, 0, 3, 3, 0, true, true, 0, 1, 1, 1, false},
        {"move down of the last does nothing", Op::MoveDown, 2, 3, 3, 0, true, false, -1, -1, 0, 2,
         false},
        {"pin to top swaps, no rotation", Op::PinTop, 1, 3, 3, 0, true, true, 1, 0, 1, 0, false},
        {"pin to top of the playing entry", Op::PinTop, 2, 3, 3, 2, true, true, 2, 0, 0, 0, false},
        {"pin to bottom swaps first and fourth", Op::PinBottom, 0, 4, 4, 2, false, true, 0, 3, 2, 3,
         false},
        {"pin to bottom of the last does nothing", Op::PinBottom, 3, 4, 4, 0, true, false, -1, -1,
         0, 3, false},
        {"no selection changes nothing", Op::MoveDown, -1, 3, 3, 1, true, false, -1, -1, 1, -1,
         false},
        {"rows not built yet", Op::MoveDown, 1, 4, 2, 0, false, false, -1, -1, 0, 1, false},
        {"delete before the playing entry", Op::Delete, 1, 3, 3, 2, true, true, 1, -1, 1, -1,
         false},
        {"delete after the playing entry", Op::Delete, 2, 3, 3, 0, true, true, 2, -1, 0, -1, false},
        {"delete the loaded entry is refused", Op::Delete, 1, 3, 3, 1, true, false, -1, -1, 1, 1,
         true},
        {"delete the last-started entry with nothing loaded", Op::Delete, 2, 3, 3, 2, false, true,
         2, -1, 1, -1, false},
        {"delete the only entry", Op::Delete, 0, 1, 1, 0, false, true, 0, -1, 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlaylistEdit edit =
            planPlaylistOperation(c.operation, c.selected, c.count, c.rows, c.playing, c.loaded);
        EXPECT_EQ(edit.applies, c.applies);
        EXPECT_EQ(edit.refusedPlayingDelete, c.refused);
        // The pair is compared just for operations that apply. The two resulting indexes below are
        // checked in every case, so an operation that does nothing must hand back its inputs.
        if (c.applies) {
            EXPECT_EQ(edit.first, c.first);
            EXPECT_EQ(edit.second, c.second);
        }
        EXPECT_EQ(edit.playingIndex, c.playingAfter);
        EXPECT_EQ(edit.selectedIndex, c.selectedAfter);
    }
}

TEST(PlaylistBatchTest, RefusalCodesAndAppending) {
    testing::ensureApplication();
    localPlaylist().clear();
    LocalMediaBatchResult landscape;
    landscape.items = {LocalMediaProbeItem{3, QStringLiteral("/a.mp4"), QImage(), false}};
    LocalMediaBatchResult portrait;
    portrait.portrait = true;
    portrait.items = {LocalMediaProbeItem{4, QStringLiteral("/b.mp4"), QImage(), true}};
    // Has neither an error kind nor items, and must still be refused like an unreadable file.
    LocalMediaBatchResult empty;
    struct Case {
        const char* name;
        LocalMediaBatchResult result;
        int code;
    };
    LocalMediaBatchResult unusable;
    unusable.errorKind = LocalMediaBatchResult::kNoUsableVideo;
    LocalMediaBatchResult mixed;
    mixed.errorKind = LocalMediaBatchResult::kOrientationConflict;
    LocalMediaBatchResult unreadable;
    unreadable.errorKind = LocalMediaBatchResult::kUnreadable;
    LocalMediaBatchResult unknown;
    unknown.errorKind = 7;
    // The value -1 means the batch may be added. Kind 7 shows that an unlisted error gets the same
    // code 8 as an unreadable file.
    const Case cases[] = {{"unusable", unusable, 25},    {"mixed", mixed, 0},
                          {"unreadable", unreadable, 8}, {"unknown kind", unknown, 8},
                          {"no files", empty, 8},        {"landscape", landscape, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(batchRefusalCode(c.result, true), c.code) << c.name;
    }
    // The flags of the two functions have opposite senses: true appends for batchRefusalCode but
    // replaces the list for addBatchToPlaylist. The return value is the index of the first new
    // entry, so adding the same file again gives 1.
    EXPECT_EQ(addBatchToPlaylist(landscape, false), 0);
    EXPECT_FALSE(localPlaylistPortrait());
    EXPECT_EQ(batchRefusalCode(portrait, true), 0) << "the other orientation is refused";
    EXPECT_EQ(batchRefusalCode(portrait, false), -1) << "a replacing batch is not";
    EXPECT_EQ(addBatchToPlaylist(landscape, false), 1);
    EXPECT_EQ(addBatchToPlaylist(portrait, true), 0);
    ASSERT_EQ(localPlaylist().size(), 1u);
    EXPECT_TRUE(localPlaylistPortrait());
    EXPECT_EQ(localPlaylist()[0].path, QStringLiteral("/b.mp4"));
    // The list is global, so entries left here would be seen by the next test.
    localPlaylist().clear();
}

}  // namespace
}  // namespace localmedia
