#pragma once

class QWidget;

// Mirrors the hand-placed children of `container` for the application's
// layout direction. The frameless cards and pages of the program place their
// controls at fixed pixel positions, which Qt does not mirror (layouts mirror
// themselves); in a right-to-left language every such child of `container`,
// and of its layout-less children below it, is moved to
// parent width - x - width. Code keeps positioning in left-to-right terms
// and calls this afterwards: a child still where the last mirroring put it
// is recognised and not mirrored twice. Children of widgets with a layout,
// scroll areas and separate windows are left alone. GUI thread.
void layOutForDirection(QWidget* container);
