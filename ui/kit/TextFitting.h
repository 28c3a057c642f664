#pragma once

class QLabel;
class QWidget;

// Sizes a widget with a "text" property (a label) to its text inside a
// maximum box (a maximum of 0 or less counts as 10000): one line when it
// fits, else wrapped at the available width and centred; the height is cut
// at the maximum. Plain text, or HTML with `richText`. A QLabel also gets
// word wrap (when wrapped) and centred alignment. An empty text changes
// nothing. GUI thread.
void fitLabelToText(QWidget* label, int maximumWidth, int maximumHeight, bool richText);

// Sets a button's width to its one-line text width plus its contents margins
// plus `extraWidth`; the height is unchanged. An empty text changes nothing.
void fitWidgetWidthToText(QWidget* widget, int extraWidth);

// Makes a label's font smaller (by whole pixels, not below
// `minimumPixelSize`) until its text fits the label's present size: one line,
// or wrapped when the label wraps; plain text or HTML. For the few texts of
// tall scripts that outgrow a fixed card. Clears a font size the label's
// style sheet sets. GUI thread.
void shrinkFontToFit(QLabel* label, int minimumPixelSize);
