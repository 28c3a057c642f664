#pragma once

#include <optional>

// The preview-window size requested while the user drags the cast view's
// right edge, bottom edge or corner: the picture's aspect (long : short side,
// or 16 : 9 when the crop applies) with a short side of at least 300.
namespace media {

enum class EdgeHit { None = 0, Right, Bottom, Corner };
enum class EdgeDrag { None = 0, Right, Bottom, Corner };

struct EdgeResizeInput {
    int mouseX = 0;
    int mouseY = 0;
    int rotation = 0;
    bool horizontal = false;
    bool landscapeCrop = false;
    bool portraitCrop = false;
    int shortSide = 0;  // frameShortSideCopy
    int longSide = 0;   // frameLongSideCopy
};

struct RequestedSize {
    int width = 0;
    int height = 0;
    bool operator==(const RequestedSize&) const = default;
};

// Which edge the mouse is on in a widget of width x height.
EdgeHit hitTestEdge(int x, int y, int width, int height);

// The size to request for a drag; nullopt when nothing is dragged or the
// sides are unknown (0).
std::optional<RequestedSize> edgeResizeRequest(EdgeDrag drag, const EdgeResizeInput& in);

}  // namespace media
