#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a popup of `size` opens so that it stays on the visible part of its
// window: `wanted` (in the anchor's coordinates) clamped into the part of
// the anchor that lies on the screen it overlaps most. GUI thread.
namespace preview {

QPoint popupPositionInWindow(const QWidget* anchor, QSize size, QPoint wanted);

// The clamping itself, for a global point `p` and the visible part `area`
// (inclusive right and bottom edges as QRect has them).
QPoint clampPopupInto(QPoint p, QSize size, const QRect& area);

}  // namespace preview
