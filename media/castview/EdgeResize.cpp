/*
 * Finds which border of the view the mouse is on and turns a drag on it into a window size with
 * the picture's aspect. One mouse coordinate drives the size and the other side follows from the
 * ratio, with the short side held at 300 or more. No state is kept here, so the caller remembers
 * which edge is being dragged.
 */
#include "media/castview/EdgeResize.h"

#include <cstdlib>

namespace media {

EdgeHit hitTestEdge(int x, int y, int width, int height) {
    const int dx = std::abs(x - width);
    const int dy = std::abs(y - height);
    // The corner is tested first and reaches further than the edges: at 400 x 300, (392, 295) is a
    // corner, while (392, 100) is nothing, as an edge is 5 pixels deep.
    if (dy <= 10 && dx <= 10) {
        return EdgeHit::Corner;
    }
    if (dx <= 5 && dy > 10) {
        return EdgeHit::Right;
    }
    if (dy <= 5 && dx > 10) {
        return EdgeHit::Bottom;
    }
    return EdgeHit::None;
}

namespace {

bool wide(const EdgeResizeInput& in) {
    // Any angle other than these four makes the picture count as tall.
    const bool upright = in.rotation == 0 || in.rotation == 180;
    const bool turned = in.rotation == 90 || in.rotation == 270;
    return (upright && in.horizontal) || (turned && !in.horizontal);
}

bool crop(const EdgeResizeInput& in) {
    return (in.landscapeCrop && in.horizontal) || (in.portraitCrop && !in.horizontal);
}

RequestedSize widthDriven(const EdgeResizeInput& in) {
    const int x = in.mouseX;
    const int S = in.shortSide;
    const int L = in.longSide;
    if (wide(in)) {
        if (crop(in)) {
            return x <= 533 ? RequestedSize{533, 300} : RequestedSize{x, 9 * x / 16};
        }
        // The width at which the short side is 300. Multiplying first keeps the ratio: 1920 * 300
        // / 1080 gives 533, while 1920 / 1080 would truncate to 1.
        const int t = L * 300 / S;
        return x <= t ? RequestedSize{t, 300} : RequestedSize{x, x * S / L};
    }
    if (crop(in)) {
        return x <= 300 ? RequestedSize{300, 533} : RequestedSize{x, 16 * x / 9};
    }
    return x <= 300 ? RequestedSize{300, L * 300 / S} : RequestedSize{x, x * L / S};
}

RequestedSize heightDriven(const EdgeResizeInput& in) {
    const int y = in.mouseY;
    const int S = in.shortSide;
    const int L = in.longSide;
    if (wide(in)) {
        if (crop(in)) {
            return y <= 300 ? RequestedSize{533, 300} : RequestedSize{16 * y / 9, y};
        }
        return y <= 300 ? RequestedSize{L * 300 / S, 300} : RequestedSize{y * L / S, y};
    }
    if (crop(in)) {
        return y <= 533 ? RequestedSize{300, 533} : RequestedSize{9 * y / 16, y};
    }
    const int t = L * 300 / S;
    return y <= t ? RequestedSize{300, t} : RequestedSize{y * S / L, y};
}

}  // namespace

std::optional<RequestedSize> edgeResizeRequest(EdgeDrag drag, const EdgeResizeInput& in) {
    // Without a known source size the aspect is unknown (and would divide by
    // zero); nothing is requested.
    if (drag == EdgeDrag::None || in.shortSide <= 0 || in.longSide <= 0) {
        return std::nullopt;
    }
    switch (drag) {
        case EdgeDrag::Right:
            return widthDriven(in);
        case EdgeDrag::Bottom:
            return heightDriven(in);
        case EdgeDrag::Corner:
            // The corner follows the picture's longer side; the mouse's other coordinate is
            // ignored.
            return wide(in) ? widthDriven(in) : heightDriven(in);
        case EdgeDrag::None:
            break;
    }
    return std::nullopt;
}

}  // namespace media
