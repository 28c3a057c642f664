/*
 * Walks a tagged byte buffer once and returns its items as views into that buffer, so the caller
 * must keep the bytes alive while it uses them. The outer header is judged first and decides the
 * status. A bad item later on leaves the status Ok, keeps the items before it and is reported
 * separately. The label lookup stands apart and shares only the four-letter tag form.
 */
#include "airplay/streams/DmapListing.h"

#include <cctype>
#include <cstring>

#include "airplay/net/SockUtils.h"

namespace airplay {

namespace {

// Reads a tag header at `at`; false when a tag character is not a letter or
// the length has its top bit set.
bool readHeader(const uint8_t* data, size_t at, char tag[5], int64_t* length) {
    // Tag and length are written even when the result is false, because the caller reports them.
    // Needs 8 readable bytes at `at`.
    memcpy(tag, data + at, 4);
    tag[4] = '\0';
    const uint32_t raw = read_u32_be(data, at + 4);
    *length = raw;
    for (int i = 0; i < 4; i++) {
        if (std::isalpha(static_cast<unsigned char>(tag[i])) == 0) {
            return false;
        }
    }
    return (raw & 0x80000000u) == 0;
}

struct Label {
    const char* tag;
    const char* label;
};

constexpr Label kLabels[] = {
    {"asal", "Album: "},
    {"asaa", "Album artist: "},
    {"asar", "Artist: "},
    {"ascm", "Comment: "},
    {"ascn", "Content description: "},
    {"ascp", "Composer: "},
    {"asct", "Category: "},
    {"asgn", "Genre: "},
    {"asky", "Keywords: "},
    {"minm", "Title: "},
    {"assa", "Sort Artist: "},
    {"assc", "Sort Composer: "},
    {"assl", "Sort Album artist: "},
    {"assn", "Sort Name: "},
    {"asss", "Sort Series: "},
    {"assu", "Sort Album: "},
    {"asdt", "Description: "},
    {"asfm", "Format: "},
    {"aslc", "Long Content Description: "},
};

}  // namespace

dmap_listing dmap_parse_listing(const uint8_t* data, size_t length) {
    dmap_listing out;
    if (data == nullptr || length < 8) {
        return out;
    }
    if (!readHeader(data, 0, out.tag, &out.length)) {
        out.status = DmapStatus::BadHeader;
        return out;
    }
    if (strcmp(out.tag, "mlit") != 0 || out.length != static_cast<int64_t>(length - 8)) {
        out.status = DmapStatus::NotListing;
        return out;
    }
    out.status = DmapStatus::Ok;
    size_t at = 8;
    // `at` never passes `length`, since an item must fit the rest, so the subtraction cannot wrap.
    // An item of length 5 at 8 moves `at` to 21.
    while (length - at >= 8) {
        dmap_item item;
        int64_t itemLength = 0;
        if (!readHeader(data, at, item.tag, &itemLength) ||
            itemLength > static_cast<int64_t>(length - at - 8)) {
            out.badItem = true;
            memcpy(out.badTag, item.tag, 5);
            out.badLength = itemLength;
            break;
        }
        item.value = data + at + 8;
        item.length = static_cast<uint32_t>(itemLength);
        out.items.push_back(item);
        at += 8 + static_cast<size_t>(itemLength);
    }
    // Zero after a full walk, 1 to 7 for a trailing stub, or everything from the bad header on.
    out.leftover = length - at;
    return out;
}

const char* dmap_label(const char tag[4]) {
    for (const Label& l : kLabels) {
        if (memcmp(l.tag, tag, 4) == 0) {
            return l.label;
        }
    }
    return "";
}

}  // namespace airplay
