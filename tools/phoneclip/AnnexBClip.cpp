/*
 * Cuts a byte stream into NAL units at its start codes, then gathers the units into one ClipFrame
 * per picture. The first pass only records offsets; the second copies each unit and lets its type
 * decide whether the picture gathered so far is complete. A stream without slices gives an empty
 * clip rather than an error, so callers have to test for that.
 */
#include "tools/phoneclip/AnnexBClip.h"

#include <string>
#include <utility>

namespace tools::clip {

Clip clipFromAnnexB(const Bytes& stream, int width, int height) {
    Clip clip;
    clip.width = width;
    clip.height = height;
    std::vector<std::pair<std::size_t, std::size_t>> units;  // start, end (without start code)
    std::size_t i = 0;
    std::size_t unitStart = std::string::npos;
    while (i + 3 <= stream.size()) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            if (unitStart != std::string::npos) {
                std::size_t end = i;
                // Zeros before a start code are not part of the unit: with 00 00 00 01 the match
                // begins at the second zero, and the first is trimmed here.
                while (end > unitStart && stream[end - 1] == 0) {
                    --end;
                }
                units.emplace_back(unitStart, end);
            }
            unitStart = i + 3;
            i += 3;
            continue;
        }
        ++i;
    }
    if (unitStart != std::string::npos && unitStart < stream.size()) {
        units.emplace_back(unitStart, stream.size());
    }
    ClipFrame current;
    bool currentHasSlice = false;
    auto flush = [&] {
        if (currentHasSlice) {
            clip.frames.push_back(std::move(current));
        }
        // A moved-from frame has no dependable content, so it is replaced before reuse. Units
        // still waiting without a slice are dropped.
        current = ClipFrame{};
        currentHasSlice = false;
    };
    for (const auto& [start, end] : units) {
        if (end <= start) {
            continue;
        }
        const Bytes unit(stream.begin() + static_cast<std::ptrdiff_t>(start),
                         stream.begin() + static_cast<std::ptrdiff_t>(end));
        const int type = unit[0] & 0x1F;
        const bool slice = type == 1 || type == 5;
        // The slice header opens with its first macroblock number in Exp-Golomb code, where 0 is
        // the single bit 1; a set top bit therefore means the slice begins a picture.
        const bool startsPicture = slice && unit.size() > 1 && (unit[1] & 0x80) != 0;
        if (currentHasSlice && (!slice || startsPicture)) {
            flush();
        }
        if (type == 7) {
            if (clip.sps.empty()) {
                clip.sps = unit;
            }
            continue;
        }
        if (type == 8) {
            if (clip.pps.empty()) {
                clip.pps = unit;
            }
            continue;
        }
        if (type == 9) {
            continue;
        }
        current.units.push_back(unit);
        currentHasSlice = currentHasSlice || slice;
    }
    flush();
    return clip;
}

}  // namespace tools::clip
