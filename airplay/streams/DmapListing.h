#pragma once

// A DMAP listing item ("mlit") as senders pass track metadata: a tag header
// (four letters and a 32-bit big-endian length) followed by items of the same
// form. Pure parser over the sender's bytes; every item's length is checked
// against the bytes that remain.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace airplay {

struct dmap_item {
    char tag[5] = "";
    const uint8_t* value = nullptr;  // inside the parsed buffer
    uint32_t length = 0;
};

enum class DmapStatus {
    Ok,
    TooShort,    // fewer than 8 bytes
    BadHeader,   // the listing's tag is not four letters, or its length has the top bit set
    NotListing,  // not "mlit", or its length is not the buffer length minus 8
};

struct dmap_listing {
    DmapStatus status = DmapStatus::TooShort;
    char tag[5] = "";    // the listing's own tag (also for BadHeader / NotListing)
    int64_t length = 0;  // its length field as read
    std::vector<dmap_item> items;
    // A bad item header ended the walk (its tag and length as read).
    bool badItem = false;
    char badTag[5] = "";
    int64_t badLength = 0;
    size_t leftover = 0;  // bytes after the walk that were not processed
};

dmap_listing dmap_parse_listing(const uint8_t* data, size_t length);

// The printed label of a known item tag ("minm" -> "Title: "); "" otherwise.
const char* dmap_label(const char tag[4]);

}  // namespace airplay
