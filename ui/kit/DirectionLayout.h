#pragma once

class QWidget;

// Mirrors the hand-placed children of `container` for the application's
// layout direction. The frameless cards and pages of the program place their
// controls at fixed pixel positions, which Qt does not mirror (layouts mirror
// themselves); in a right-to-left language every such child of `container`,
// and of the widgets below it, is moved to parent width - x - width. Widgets
// a layout places stay where it puts them (the pages of a stacked widget are
// first given the stack's size), but their own hand-placed children are
// mirrored. Code keeps positioning in left-to-right terms and calls this
// afterwards: a child still where the last mirroring put it is recognised
// and not mirrored twice. The inner parts of Qt's own controls (buttons,
// combo boxes, sliders, edits, scroll areas) and separate windows are left
// alone. GUI thread.
void layOutForDirection(QWidget* container);

// The x of `child` in left-to-right terms: where code placed it before the
// last mirroring moved it.
int leftToRightX(const QWidget* child);
