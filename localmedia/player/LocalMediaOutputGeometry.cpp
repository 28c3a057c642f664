/*
 * Keeps one process-wide record of three tier layouts and a copy of the selected one. Publishing
 * replaces the layouts and derives the selection again from the remembered tier, selecting
 * switches between them, and resetting clears them. Readers get a snapshot copied under the mutex,
 * which outputSize() turns into a picture size without locking.
 */
#include "localmedia/player/LocalMediaOutputGeometry.h"

#include <array>
#include <mutex>

namespace localmedia {

namespace {

struct GeometryStore {  // the process-wide record
    std::mutex mutex;
    // Guarded by mutex:
    bool published = false;
    // Indexed by tier number.
    std::array<LocalMediaOutputLayout, 3> tierLayouts{};
    int selectedTier = 0;
    LocalMediaOutputLayout selected;
    bool exact16x9 = false;
    bool landscape = false;
    bool valid = false;
    std::uint64_t generation = 0;
};

// The static is built on first use, which C++ makes safe when several threads arrive at once.
GeometryStore& store() {
    static GeometryStore s;
    return s;
}

// An unknown tier number, such as 7, gets the layout of tier 0, although selectedTier keeps the
// number as it was passed.
const LocalMediaOutputLayout& layoutOfTier(const GeometryStore& s, int tier) {
    switch (tier) {
        case 1:
            return s.tierLayouts[1];
        case 2:
            return s.tierLayouts[2];
        default:
            return s.tierLayouts[0];
    }
}

// The caller holds the store's mutex, so the fields copied belong to the same change.
LocalMediaOutputSnapshot snapshotLocked(const GeometryStore& s) {
    return LocalMediaOutputSnapshot{s.selectedTier, s.selected, s.exact16x9,
                                    s.landscape,    s.valid,    s.generation};
}

bool even(int v) {
    return v % 2 == 0;
}

}  // namespace

bool isValidLocalMediaLayout(const LocalMediaOutputLayout& l) {
    if (l.width <= 0 || l.height <= 0 || l.cropWidth <= 0 || l.cropHeight <= 0 || l.cropX < 0 ||
        l.cropY < 0) {
        return false;
    }
    // In YUV420P one chroma sample covers two by two pixels, so an odd size or offset would split
    // one.
    if (!even(l.width) || !even(l.height) || !even(l.cropWidth) || !even(l.cropHeight) ||
        !even(l.cropX) || !even(l.cropY)) {
        return false;
    }
    // Summed in 64 bits so that large values cannot overflow. A crop 1920 wide at offset 2 ends at
    // 1922 and is refused in a frame 1920 wide.
    return static_cast<long long>(l.cropX) + l.cropWidth <= l.width &&
           static_cast<long long>(l.cropY) + l.cropHeight <= l.height;
}

void publishLocalMediaOutputGeometry(const LocalMediaOutputLayout& standard,
                                     const LocalMediaOutputLayout& high,
                                     const LocalMediaOutputLayout& ultra, bool exact16x9,
                                     bool landscape) {
    GeometryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tierLayouts = {standard, high, ultra};
    s.exact16x9 = exact16x9;
    s.landscape = landscape;
    s.published = true;
    // Runs after the new layouts are stored: a tier chosen before the first publish, or kept
    // through a reset, takes effect here.
    s.selected = layoutOfTier(s, s.selectedTier);
    // An invalid layout is still recorded, but with valid false, and outputSize() then refuses the
    // snapshot.
    s.valid = isValidLocalMediaLayout(s.selected);
    ++s.generation;
}

LocalMediaOutputSnapshot readLocalMediaOutputGeometry() {
    GeometryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return snapshotLocked(s);
}

bool selectLocalMediaOutputTier(int tier, LocalMediaOutputSnapshot* out) {
    GeometryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    bool selected = false;
    // Nothing to select from yet: the tier is only remembered for the next publish, and the result
    // stays false.
    if (!s.published) {
        ++s.generation;
        s.selected = LocalMediaOutputLayout{};
        s.selectedTier = tier;
        s.valid = false;
    } else if (const LocalMediaOutputLayout& layout = layoutOfTier(s, tier);
               isValidLocalMediaLayout(layout)) {
        // Reached only when the tier's layout is valid; a refused tier leaves the whole record
        // alone, the generation included.
        ++s.generation;
        s.selectedTier = tier;
        s.selected = layout;
        s.valid = true;
        selected = true;
    }
    if (out != nullptr) {
        *out = snapshotLocked(s);
    }
    return selected;
}

void resetLocalMediaOutputGeometry() {
    GeometryStore& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.published = false;
    s.tierLayouts = {};
    s.selected = LocalMediaOutputLayout{};
    s.exact16x9 = false;
    s.landscape = false;
    s.valid = false;
    // Counted up rather than set back to 0, so a reader comparing generations notices the reset.
    ++s.generation;
}

bool LocalMediaOutputGeometry::outputSize(const LocalMediaOutputSnapshot& snapshot, int* width,
                                          int* height) {
    if (width == nullptr || height == nullptr || !snapshot.valid) {
        return false;
    }
    const LocalMediaOutputLayout& l = snapshot.layout;
    // An active crop overrides the two flags. Otherwise a landscape frame of 2560 x 1080 with a
    // crop width of 1920 gives 1920 x 1080, and an upright frame of 1080 x 1920 with a crop height
    // of 606 gives 1080 x 606.
    if (l.cropActive != 0) {
        *width = l.cropWidth;
        *height = l.cropHeight;
    } else if (snapshot.exact16x9) {
        *width = l.width;
        *height = l.height;
    } else if (snapshot.landscape) {
        *width = l.cropWidth;
        *height = l.height;
    } else {
        *width = l.width;
        *height = l.cropHeight;
    }
    // The outputs are already written when this yields false, so the caller must go by the result
    // and not by the numbers.
    return *width > 0 && *height > 0 && even(*width) && even(*height);
}

}  // namespace localmedia
