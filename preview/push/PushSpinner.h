#pragma once

#include <QPixmap>

// One frame of the push's busy spinner: twelve spokes around the centre of
// a transparent square of `side` logical pixels, the head spoke (`phase`,
// 0..11) opaque and the others fading to alpha 48, each drawn as a dark
// halo under a light stroke. `pixelRatio` is clamped to 1..4; the pixmap
// has ceil(side * ratio) device pixels. GUI thread (it paints).
namespace preview {

QPixmap drawPushSpinner(int side, double pixelRatio, int phase);

}  // namespace preview
