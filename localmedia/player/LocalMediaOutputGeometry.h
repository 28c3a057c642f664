#pragma once

#include <cstdint>

// The output geometry store of the playing local file: the layouts of the
// three resolution tiers (0 standard, half size; 1 high, three quarters;
// 2 ultra, source size), each with its 16:9 crop, the tier selected for
// output, and a generation counted up by every change so that a reader can
// tell whether the geometry changed between two reads.
//
// The renderer publishes the layouts with a file's first picture; the
// preview window's resolution menu selects the tier; the frame publisher
// reads the selected layout for every picture.
//
// Threads: any thread; every operation takes the store's own mutex for its
// whole duration. Lock order: callers that combine a read or selection with
// changes of the frame exchange hold the frame-data lock around the whole
// sequence; the store's mutex is taken inside it, never the other way.
namespace localmedia {

struct LocalMediaOutputLayout {
    int width = 0;  // the tier's frame size
    int height = 0;
    int cropY = 0;  // the 16:9 part of that frame
    int cropX = 0;
    int cropWidth = 0;
    int cropHeight = 0;
    int cropActive = 0;  // the crop size itself is the output size
    bool operator==(const LocalMediaOutputLayout&) const = default;
};

struct LocalMediaOutputSnapshot {
    int tier = 0;
    LocalMediaOutputLayout layout;
    bool exact16x9 = false;
    bool landscape = false;
    bool valid = false;
    std::uint64_t generation = 0;
};

// Positive sizes, non-negative offsets, all six numbers even, the crop
// inside the frame.
bool isValidLocalMediaLayout(const LocalMediaOutputLayout& layout);

void publishLocalMediaOutputGeometry(const LocalMediaOutputLayout& standard,
                                     const LocalMediaOutputLayout& high,
                                     const LocalMediaOutputLayout& ultra, bool exact16x9,
                                     bool landscape);
LocalMediaOutputSnapshot readLocalMediaOutputGeometry();
// Selects `tier` (1 high, 2 ultra, anything else standard). Before any
// publish: records the tier, clears the selection, false. Otherwise true
// and selected when the tier's layout is valid; false and nothing changed
// when it is not. `out` (optional) receives the state after the call.
bool selectLocalMediaOutputTier(int tier, LocalMediaOutputSnapshot* out = nullptr);
// Clears the layouts, flags and selection; the selected tier is kept.
void resetLocalMediaOutputGeometry();

struct LocalMediaOutputGeometry {
    // The picture size a snapshot outputs: the crop size when the crop is
    // active, the frame for an exact 16:9 source, the crop width by the
    // frame height for landscape, the frame width by the crop height
    // otherwise. False for a missing output, an invalid snapshot, or a size
    // not positive and even. Takes no lock.
    static bool outputSize(const LocalMediaOutputSnapshot& snapshot, int* width, int* height);
};

}  // namespace localmedia
